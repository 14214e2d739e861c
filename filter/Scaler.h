// Scaler: the bilinear scaling filter that resamples a 32-bit bitmap to the
// size of a destination rectangle in fixed-point arithmetic.
#pragma once

#include <Rect.h>

#include "Filter.h"
#include "ScalerKernel.h"

// Resamples a B_RGB32 or B_RGBA32 bitmap to the size of a rectangle, each
// worker computing one band of destination rows. Lives on its owner's thread
// like any Filter; ScaleBilinearFP runs on the workers. Owns the destination
// bitmap (through Filter); borrows the source.
class Scaler : public Filter
{
public:
	Scaler(BBitmap* srcImage, BRect rect, BMessenger listener, uint32 what);
	~Scaler() override;

	// A bitmap of the rectangle's size in the source's colour space, or null
	// for no source, another colour space or a size no bitmap can have.
	// Caller owns the result.
	BBitmap* CreateDestImage(BBitmap* srcImage) override;
	void Run(int i, int n) override;

	// Whether rect has the same size (last column and row index) as the
	// scaler's rectangle; positions do not matter.
	bool Matches(BRect rect) const;

	// Computes destination rows fromRow to toRow inclusive.
	void ScaleBilinearFP(int32 fromRow, int32 toRow);

	// Chooses the implementation: kAuto (the default) takes the fastest the
	// CPU runs; tests force the generic one or a given instruction set. Only
	// while the scaler is not started.
	void SetPath(Scaling::Path path) { fPath = path; }

private:
	BRect fRect;
	Scaling::Path fPath;
};
