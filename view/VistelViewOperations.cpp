// Rotating, mirroring and inverting the whole image.
#include "VistelView.h"

// FIXME: the image operations are being written.
void VistelView::Rotate(int32) {}

void VistelView::Mirror(bool) {}

void VistelView::Invert() {}

void VistelView::DoImageOperation(image_operation) {}

int32 VistelView::BytesPerPixel(color_space) const
{
	return -1;
}
