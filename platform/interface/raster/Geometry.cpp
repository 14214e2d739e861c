// Rounding of float coordinates to pixels, and the pixels that rectangles,
// outlines and lines cover.
#include "Geometry.h"

#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace Raster {

namespace {

constexpr float kCoordinateLimit = float(1 << 28);

// Floor division for a positive divisor.
int64 FloorDivide(int64 numerator, int64 denominator)
{
	int64 quotient = numerator / denominator;
	return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// Adds the pixels [left, right) of row y, clamped to bounds; merges with the
// previous rectangle when it continues the same row or column run.
void AddRun(std::vector<IntRect>& out, int32 left, int32 right, int32 y, const IntRect& bounds)
{
	IntRect run = IntRect{left, y, right, y + 1}.Intersect(bounds);
	if (run.IsEmpty())
		return;
	if (!out.empty()) {
		IntRect& last = out.back();
		if (last.top == run.top && last.bottom == run.bottom && last.right == run.left) {
			last.right = run.right;
			return;
		}
		if (last.left == run.left && last.right == run.right && last.bottom == run.top) {
			last.bottom = run.bottom;
			return;
		}
	}
	out.push_back(run);
}

// The closed form of Bresenham's line along its major axis: the minor
// coordinate nearest to the exact line at `major`, halves rounding up.
int64 MinorAt(int64 major, int64 major0, int64 minor0, int64 majorDelta, int64 minorDelta)
{
	return minor0 + FloorDivide((major - major0) * 2 * minorDelta + majorDelta, 2 * majorDelta);
}

void ThinLine(IntPoint a, IntPoint b, const IntRect& bounds, std::vector<IntRect>& out)
{
	int64 dx = std::abs(int64(b.x) - a.x);
	int64 dy = std::abs(int64(b.y) - a.y);
	if (dx >= dy) {
		// Walk left to right whichever way the line was given.
		if (b.x < a.x || (b.x == a.x && b.y < a.y))
			std::swap(a, b);
		if (dx == 0) {
			AddRun(out, a.x, a.x + 1, a.y, bounds);
			return;
		}
		int32 first = std::max(a.x, bounds.left);
		int32 last = std::min(b.x, bounds.right - 1);
		for (int32 x = first; x <= last; x++)
			AddRun(out, x, x + 1, int32(MinorAt(x, a.x, a.y, dx, int64(b.y) - a.y)), bounds);
	} else {
		if (b.y < a.y)
			std::swap(a, b);
		int32 first = std::max(a.y, bounds.top);
		int32 last = std::min(b.y, bounds.bottom - 1);
		for (int32 y = first; y <= last; y++) {
			int32 x = int32(MinorAt(y, a.y, a.x, dy, int64(b.x) - a.x));
			AddRun(out, x, x + 1, y, bounds);
		}
	}
}

// A wide slanted line: the pixels whose centres lie in the quadrilateral of
// width `width` around the segment.
void WideLine(FloatPoint from, FloatPoint to, float width, const IntRect& bounds,
              std::vector<IntRect>& out)
{
	double dx = double(to.x) - from.x;
	double dy = double(to.y) - from.y;
	double length = std::sqrt(dx * dx + dy * dy);
	double nx = -dy / length * width / 2;
	double ny = dx / length * width / 2;
	double xs[4] = {from.x + nx, to.x + nx, to.x - nx, from.x - nx};
	double ys[4] = {from.y + ny, to.y + ny, to.y - ny, from.y - ny};
	double minY = *std::min_element(ys, ys + 4);
	double maxY = *std::max_element(ys, ys + 4);
	// Centres on an edge count as inside; the tolerance absorbs rounding in
	// the corner arithmetic so that such centres are not lost by a hair.
	constexpr double kTolerance = 1e-7;
	int32 firstRow = int32(std::max(std::ceil(minY - kTolerance), double(bounds.top)));
	int32 lastRow = int32(std::min(std::floor(maxY + kTolerance), double(bounds.bottom - 1)));
	for (int32 y = firstRow; y <= lastRow; y++) {
		double left = 1e300;
		double right = -1e300;
		for (int32 edge = 0; edge < 4; edge++) {
			double x0 = xs[edge], y0 = ys[edge];
			double x1 = xs[(edge + 1) % 4], y1 = ys[(edge + 1) % 4];
			if (y < std::min(y0, y1) - kTolerance || y > std::max(y0, y1) + kTolerance || y0 == y1)
				continue;
			double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
			double x = x0 + t * (x1 - x0);
			left = std::min(left, x);
			right = std::max(right, x);
		}
		if (left > right)
			continue;
		double first = std::max(std::ceil(left - kTolerance), double(bounds.left));
		double last = std::min(std::floor(right + kTolerance), double(bounds.right - 1));
		if (first <= last)
			AddRun(out, int32(first), int32(last) + 1, y, bounds);
	}
}

} // namespace

int32 RoundCoordinate(float value)
{
	if (std::isnan(value))
		return 0;
	float clamped = std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
	return int32(std::floor(double(clamped) + 0.5));
}

IntRect ToPixelRect(const FloatRect& rect)
{
	// Written so that a NaN edge fails the test too.
	if (!(rect.right >= rect.left) || !(rect.bottom >= rect.top))
		return IntRect{};
	return IntRect{RoundCoordinate(rect.left), RoundCoordinate(rect.top),
	               RoundCoordinate(rect.right) + 1, RoundCoordinate(rect.bottom) + 1};
}

int32 PenWidth(float penSize)
{
	if (!(penSize >= 1.5f))
		return 1;
	return std::min(RoundCoordinate(penSize), int32(1 << 20));
}

std::vector<IntRect> StrokeRectCoverage(const FloatRect& rect, float penSize)
{
	float width = float(PenWidth(penSize));
	float grow = (width - 1) / 2;
	float shrink = (width + 1) / 2;
	IntRect outer = ToPixelRect(
	        FloatRect{rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow});
	if (ToPixelRect(rect).IsEmpty() || outer.IsEmpty())
		return {};
	IntRect inner = ToPixelRect(FloatRect{rect.left + shrink, rect.top + shrink,
	                                      rect.right - shrink, rect.bottom - shrink})
	                        .Intersect(outer);
	if (inner.IsEmpty())
		return {outer};
	return {
	        IntRect{outer.left, outer.top, outer.right, inner.top},
	        IntRect{outer.left, inner.top, inner.left, inner.bottom},
	        IntRect{inner.right, inner.top, outer.right, inner.bottom},
	        IntRect{outer.left, inner.bottom, outer.right, outer.bottom},
	};
}

std::vector<IntRect> LineCoverage(FloatPoint from, FloatPoint to, float penSize,
                                  const IntRect& bounds)
{
	std::vector<IntRect> out;
	if (std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y))
		return out;
	int32 width = PenWidth(penSize);
	IntPoint a = {RoundCoordinate(from.x), RoundCoordinate(from.y)};
	IntPoint b = {RoundCoordinate(to.x), RoundCoordinate(to.y)};
	if (width == 1) {
		ThinLine(a, b, bounds, out);
		return out;
	}
	float grow = float(width - 1) / 2;
	if (a.y == b.y || a.x == b.x) {
		bool horizontal = a.y == b.y && a.x != b.x;
		float growX = horizontal ? 0 : grow;
		float growY = horizontal ? grow : 0;
		if (a.x == b.x && a.y == b.y)
			growX = growY = grow;
		FloatRect rect = {float(std::min(a.x, b.x)) - growX, float(std::min(a.y, b.y)) - growY,
		                  float(std::max(a.x, b.x)) + growX, float(std::max(a.y, b.y)) + growY};
		IntRect covered = ToPixelRect(rect).Intersect(bounds);
		if (!covered.IsEmpty())
			out.push_back(covered);
		return out;
	}
	FloatPoint clampedFrom = {std::clamp(from.x, -kCoordinateLimit, kCoordinateLimit),
	                          std::clamp(from.y, -kCoordinateLimit, kCoordinateLimit)};
	FloatPoint clampedTo = {std::clamp(to.x, -kCoordinateLimit, kCoordinateLimit),
	                        std::clamp(to.y, -kCoordinateLimit, kCoordinateLimit)};
	WideLine(clampedFrom, clampedTo, float(width), bounds, out);
	return out;
}

} // namespace Raster
