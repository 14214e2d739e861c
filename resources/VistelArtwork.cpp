// The icon's shapes, drawn at a size by sampling each pixel on a grid (so
// edges are smooth), and the same shapes written as SVG.
#include "VistelArtwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Artwork {

namespace {

struct Color
{
	uint8_t red, green, blue, alpha;
};

struct Point
{
	double x, y;
};

// A shape in the 32 x 32 units of the pixel-art icon. Rectangles are
// placed on whole pixels at every size; the landscape inside the picture is
// clipped to it.
struct Shape
{
	enum Kind
	{
		kRect,
		kCircle,
		kPolygon
	} kind;
	Color color;
	std::vector<Point> points; // rect: left-top, right-bottom; circle: centre, (radius, 0)
	bool inPicture = false;
};

constexpr double kUnits = 32;
// The picture inside frame and mat, where the landscape lies.
constexpr Point kPictureLeftTop = {3, 6}, kPictureRightBottom = {28, 26};

const std::vector<Shape>& Shapes()
{
	static const std::vector<Shape> shapes = {
	        {Shape::kRect, {0, 0, 0, 90}, {{2, 5}, {31, 29}}},                            // shadow
	        {Shape::kRect, {0, 0, 0, 255}, {{1, 4}, {30, 28}}},                           // frame
	        {Shape::kRect, {255, 255, 255, 255}, {{2, 5}, {29, 27}}},                     // mat
	        {Shape::kRect, {102, 204, 255, 255}, {kPictureLeftTop, kPictureRightBottom}}, // sky
	        {Shape::kCircle, {255, 255, 0, 255}, {{21.5, 10.5}, {3.2, 0}}, true},         // sun
	        {Shape::kPolygon,
	         {51, 153, 51, 255},
	         {{2.5, 20.5}, {10.5, 12}, {19.5, 21.5}, {19.5, 23}, {2.5, 23}},
	         true}, // far hill
	        {Shape::kPolygon,
	         {153, 204, 102, 255},
	         {{15.5, 23}, {21.5, 17}, {28.5, 22}, {28.5, 23}},
	         true},                                                       // near hill
	        {Shape::kRect, {51, 102, 0, 255}, {{3, 22}, {28, 26}}, true}, // ground
	};
	return shapes;
}

// A rectangle's edge in pixels: whole pixels, so frame and mat stay crisp.
double Snap(double units, int edge)
{
	return std::round(units * edge / kUnits);
}

bool InPolygon(const std::vector<Point>& points, Point p)
{
	bool inside = false;
	for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
		const Point& a = points[i];
		const Point& b = points[j];
		if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
			inside = !inside;
	}
	return inside;
}

// Whether a point given in pixels lies in a shape drawn at edge pixels.
bool Contains(const Shape& shape, Point pixel, int edge)
{
	double scale = edge / kUnits;
	auto inRect = [&](Point leftTop, Point rightBottom) {
		return pixel.x >= Snap(leftTop.x, edge) && pixel.x < Snap(rightBottom.x, edge) &&
		       pixel.y >= Snap(leftTop.y, edge) && pixel.y < Snap(rightBottom.y, edge);
	};
	if (shape.inPicture && !inRect(kPictureLeftTop, kPictureRightBottom))
		return false;
	Point unit = {pixel.x / scale, pixel.y / scale};
	switch (shape.kind) {
	case Shape::kRect:
		return inRect(shape.points[0], shape.points[1]);
	case Shape::kCircle: {
		double dx = unit.x - shape.points[0].x;
		double dy = unit.y - shape.points[0].y;
		return dx * dx + dy * dy <= shape.points[1].x * shape.points[1].x;
	}
	case Shape::kPolygon:
		return InPolygon(shape.points, unit);
	}
	return false;
}

// Straight-alpha "over" of one colour onto a premultiplied sum.
void Over(double* sum, const Color& color)
{
	double alpha = color.alpha / 255.0;
	sum[0] = color.red * alpha + sum[0] * (1 - alpha);
	sum[1] = color.green * alpha + sum[1] * (1 - alpha);
	sum[2] = color.blue * alpha + sum[2] * (1 - alpha);
	sum[3] = 255 * alpha + sum[3] * (1 - alpha);
}

std::string Hex(const Color& color)
{
	char text[8];
	std::snprintf(text, sizeof(text), "#%02x%02x%02x", color.red, color.green, color.blue);
	return text;
}

std::string Number(double value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%g", value);
	return text;
}

} // namespace

std::vector<uint8_t> DrawIcon(int edge)
{
	constexpr int kGrid = 4;
	std::vector<uint8_t> pixels(static_cast<size_t>(edge) * edge * 4);
	for (int y = 0; y < edge; y++) {
		for (int x = 0; x < edge; x++) {
			double total[4] = {0, 0, 0, 0};
			for (int sy = 0; sy < kGrid; sy++) {
				for (int sx = 0; sx < kGrid; sx++) {
					Point sample = {x + (sx + 0.5) / kGrid, y + (sy + 0.5) / kGrid};
					double sum[4] = {0, 0, 0, 0};
					for (const Shape& shape : Shapes()) {
						if (Contains(shape, sample, edge))
							Over(sum, shape.color);
					}
					for (int c = 0; c < 4; c++)
						total[c] += sum[c] / (kGrid * kGrid);
				}
			}
			uint8_t* out = &pixels[(static_cast<size_t>(y) * edge + x) * 4];
			double alpha = total[3];
			for (int c = 0; c < 3; c++) {
				double straight = alpha > 0 ? total[c] * 255 / alpha : 0;
				out[c] = static_cast<uint8_t>(std::clamp(std::lround(straight), 0L, 255L));
			}
			out[3] = static_cast<uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
		}
	}
	return pixels;
}

std::string IconSvg()
{
	std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
	                  "viewBox=\"0 0 32 32\">\n"
	                  "  <defs><clipPath id=\"picture\"><rect x=\"" +
	                  Number(kPictureLeftTop.x) + "\" y=\"" + Number(kPictureLeftTop.y) +
	                  "\" width=\"" + Number(kPictureRightBottom.x - kPictureLeftTop.x) +
	                  "\" height=\"" + Number(kPictureRightBottom.y - kPictureLeftTop.y) +
	                  "\"/></clipPath></defs>\n";
	for (const Shape& shape : Shapes()) {
		std::string paint = "fill=\"" + Hex(shape.color) + "\"";
		if (shape.color.alpha != 255)
			paint += " fill-opacity=\"" + Number(shape.color.alpha / 255.0) + "\"";
		if (shape.inPicture)
			paint += " clip-path=\"url(#picture)\"";
		const std::vector<Point>& p = shape.points;
		switch (shape.kind) {
		case Shape::kRect:
			svg += "  <rect x=\"" + Number(p[0].x) + "\" y=\"" + Number(p[0].y) + "\" width=\"" +
			       Number(p[1].x - p[0].x) + "\" height=\"" + Number(p[1].y - p[0].y) + "\" ";
			break;
		case Shape::kCircle:
			svg += "  <circle cx=\"" + Number(p[0].x) + "\" cy=\"" + Number(p[0].y) + "\" r=\"" +
			       Number(p[1].x) + "\" ";
			break;
		case Shape::kPolygon: {
			std::string list;
			for (const Point& point : p)
				list += (list.empty() ? "" : " ") + Number(point.x) + "," + Number(point.y);
			svg += "  <polygon points=\"" + list + "\" ";
			break;
		}
		}
		svg += paint + "/>\n";
	}
	return svg + "</svg>\n";
}

} // namespace Artwork
