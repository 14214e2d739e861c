// Measures the bilinear Scaler against OpenCV's cv::resize (INTER_LINEAR) and
// pixman's bilinear filter, in the same run and with the same thread count,
// reporting megapixels of output per second and the speed ratios (x_opencv:
// how many times faster the scaler is). The scaler's time runs from its start
// to the arrival of its completion message at the listener. pool_* counters
// time the scaler's bands on threads that already run, without the spawning
// of each start.
#include <benchmark/benchmark.h>

#include <Bitmap.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <pixman.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "Scaler.h"

namespace {

constexpr uint32 kScaled = 'sDON';

using Clock = std::chrono::steady_clock;

// Receives the scaler's completion message, notes when, and wakes the
// benchmark thread. The result is the owner's at that moment, as it is a
// view's when its window receives the message; the benchmark thread's wake-up
// that follows belongs to this benchmark alone.
class CompletionLooper : public BLooper
{
public:
	CompletionLooper() : BLooper("scaler bench"), fDone(create_sem(0, "scaled")) {}
	~CompletionLooper() override { delete_sem(fDone); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kScaled) {
			fReceived = Clock::now();
			release_sem(fDone);
		} else {
			BLooper::MessageReceived(message);
		}
	}

	// Returns when the completion message reached the looper.
	Clock::time_point Wait()
	{
		acquire_sem(fDone);
		return fReceived;
	}

private:
	sem_id fDone;
	Clock::time_point fReceived; // written before the release that Wait acquires
};

struct Size
{
	int32 sourceWidth, sourceHeight, destWidth, destHeight;
};

const Size kSizes[] = {
        {6000, 4000, 1920, 1280}, {1920, 1080, 3840, 2160}, {1000, 750, 4000, 3000},
        {4000, 3000, 4000, 3000}, {64, 64, 64, 64},
};

double Seconds(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// Pixman has no threads of its own: split the destination into bands of rows,
// one per thread, the way the scaler does.
void PixmanScale(pixman_image_t* source, pixman_image_t* dest, int32 width, int32 height,
                 int32 threads)
{
	auto band = [&](int32 i) {
		int32 rows = height / threads;
		int32 from = i * rows;
		int32 count = i == threads - 1 ? height - from : rows;
		pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, dest, 0, from, 0, 0, 0, from,
		                         width, count);
	};
	if (threads == 1) {
		band(0);
		return;
	}
	std::vector<std::thread> workers;
	for (int32 i = 0; i < threads; i++)
		workers.emplace_back(band, i);
	for (std::thread& worker : workers)
		worker.join();
}

// The scaler's own bands of rows computed by threads that already run, as a
// pool like OpenCV's would: it separates the arithmetic from the cost of
// spawning the workers, which the filter does on every start.
class BandPool
{
public:
	BandPool(int32 threads, std::function<void(int32, int32)> band)
	    : fThreads(threads), fBand(std::move(band)), fStart(threads), fEnd(threads)
	{
		for (int32 i = 1; i < threads; i++) {
			fWorkers.emplace_back([this, i] {
				while (true) {
					fStart.arrive_and_wait();
					if (fQuit)
						return;
					fBand(i, fThreads);
					fEnd.arrive_and_wait();
				}
			});
		}
	}

	~BandPool()
	{
		fQuit = true;
		fStart.arrive_and_wait();
		for (std::thread& worker : fWorkers)
			worker.join();
	}

	void Run()
	{
		fStart.arrive_and_wait();
		fBand(0, fThreads);
		fEnd.arrive_and_wait();
	}

private:
	int32 fThreads;
	std::function<void(int32, int32)> fBand;
	std::barrier<> fStart;
	std::barrier<> fEnd;
	std::atomic<bool> fQuit{false};
	std::vector<std::thread> fWorkers;
};

void BM_Scale(benchmark::State& state)
{
	const Size& size = kSizes[state.range(0)];
	const int32 threads = int32(state.range(1));

	BBitmap source(BRect(0, 0, size.sourceWidth - 1, size.sourceHeight - 1), B_RGB32);
	std::mt19937 random(1);
	uint32* pixels = static_cast<uint32*>(source.Bits());
	for (int32 i = 0; i < source.BitsLength() / 4; i++)
		pixels[i] = random();

	CompletionLooper* looper = new CompletionLooper;
	looper->Run();
	Scaler scaler(&source, BRect(0, 0, size.destWidth - 1, size.destHeight - 1), BMessenger(looper),
	              kScaled);
	scaler.SetThreadCount(threads);
	scaler.GetBitmap(); // allocated once, as the peers' destinations are

	cv::setNumThreads(threads);
	cv::Mat cvSource(size.sourceHeight, size.sourceWidth, CV_8UC4, source.Bits(),
	                 source.BytesPerRow());
	cv::Mat cvDest(size.destHeight, size.destWidth, CV_8UC4);

	std::vector<uint32> pixmanPixels(size_t(size.destWidth) * size.destHeight);
	pixman_image_t* pixmanSource = pixman_image_create_bits(
	        PIXMAN_x8r8g8b8, size.sourceWidth, size.sourceHeight, pixels, source.BytesPerRow());
	pixman_image_t* pixmanDest =
	        pixman_image_create_bits(PIXMAN_x8r8g8b8, size.destWidth, size.destHeight,
	                                 pixmanPixels.data(), size.destWidth * 4);
	pixman_transform_t transform;
	pixman_transform_init_scale(
	        &transform, pixman_double_to_fixed(double(size.sourceWidth) / size.destWidth),
	        pixman_double_to_fixed(double(size.sourceHeight) / size.destHeight));
	pixman_image_set_transform(pixmanSource, &transform);
	pixman_image_set_filter(pixmanSource, PIXMAN_FILTER_BILINEAR, nullptr, 0);

	// Returns the seconds from the start to the owner's completion message.
	auto runScaler = [&] {
		Clock::time_point start = Clock::now();
		scaler.Start();
		double elapsed = std::chrono::duration<double>(looper->Wait() - start).count();
		scaler.Stop();
		return elapsed;
	};
	auto runOpenCv = [&] { cv::resize(cvSource, cvDest, cvDest.size(), 0, 0, cv::INTER_LINEAR); };
	BBitmap* dest = scaler.GetBitmap();
	const Scaling::SourceImage poolSource = {static_cast<const uint8*>(source.Bits()),
	                                         size.sourceWidth - 1, size.sourceHeight - 1,
	                                         source.BytesPerRow()};
	const Scaling::DestImage poolDest = {static_cast<uint8*>(dest->Bits()), size.destWidth - 1,
	                                     size.destHeight - 1, dest->BytesPerRow()};
	BandPool pool(threads, [&](int32 i, int32 n) {
		// The same split as Scaler::Run.
		int32 bandRows = size.destHeight / n;
		int32 from = i * bandRows;
		int32 to = i == n - 1 ? size.destHeight - 1 : from + bandRows - 1;
		if (from <= to) {
			Scaling::ScaleRows(poolSource, poolDest, from, to, Scaling::AlphaRule::kOpaque,
			                   Scaling::Path::kAuto, {nullptr, nullptr});
		}
	});
	auto runPixman = [&] {
		PixmanScale(pixmanSource, pixmanDest, size.destWidth, size.destHeight, threads);
	};

	// Each contender runs its own series: OpenCV's pool threads spin for a
	// while after each call and would slow whatever runs right after them.
	// The scaler's warm-up run absorbs what the peers' warm-ups leave.
	runOpenCv();
	runPixman();
	runScaler();

	double scalerTime = 0, openCvTime = 0, pixmanTime = 0, poolTime = 0;
	auto timed = [](auto&& run) {
		Clock::time_point start = Clock::now();
		run();
		return Seconds(start);
	};
	if (threads == 1) {
		// No contender keeps threads of its own here, so they take turns
		// each iteration: a shared machine's load shifts between series of
		// several seconds and would favour whichever ran in a quiet one.
		for (auto _ : state) {
			double elapsed = runScaler();
			scalerTime += elapsed;
			state.SetIterationTime(elapsed);
			openCvTime += timed(runOpenCv);
			poolTime += timed([&] { pool.Run(); });
			pixmanTime += timed(runPixman);
		}
	} else {
		for (auto _ : state) {
			double elapsed = runScaler();
			scalerTime += elapsed;
			state.SetIterationTime(elapsed);
		}
		const int64 runs = int64(state.iterations());
		for (int64 i = 0; i < runs; i++)
			openCvTime += timed(runOpenCv);
		runScaler();
		for (int64 i = 0; i < runs; i++)
			poolTime += timed([&] { pool.Run(); });
		for (int64 i = 0; i < runs; i++)
			pixmanTime += timed(runPixman);
	}

	const double megapixels =
	        double(size.destWidth) * size.destHeight * double(state.iterations()) / 1e6;
	state.counters["scaler_MP/s"] = megapixels / scalerTime;
	state.counters["pool_MP/s"] = megapixels / poolTime;
	state.counters["pixman_MP/s"] = megapixels / pixmanTime;
	state.counters["x_pixman"] = pixmanTime / scalerTime;
	state.counters["opencv_MP/s"] = megapixels / openCvTime;
	state.counters["x_opencv"] = openCvTime / scalerTime;
	state.counters["pool_x_opencv"] = openCvTime / poolTime;
	state.counters["pool_x_pixman"] = pixmanTime / poolTime;
	state.SetLabel(std::to_string(size.sourceWidth) + "x" + std::to_string(size.sourceHeight) +
	               "->" + std::to_string(size.destWidth) + "x" + std::to_string(size.destHeight) +
	               " " + std::to_string(threads) + (threads == 1 ? " thread" : " threads"));

	pixman_image_unref(pixmanSource);
	pixman_image_unref(pixmanDest);
	looper->Lock();
	looper->Quit();
}

void Arguments(benchmark::internal::Benchmark* benchmark)
{
	// The same count the scaler takes by default.
	system_info info;
	const int64 cores = get_system_info(&info) == B_OK ? std::max(info.cpu_count, int32(1)) : 1;
	for (int64 size = 0; size < int64(std::size(kSizes)); size++) {
		benchmark->Args({size, 1});
		if (cores > 1)
			benchmark->Args({size, cores});
	}
}

BENCHMARK(BM_Scale)->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
