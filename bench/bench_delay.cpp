// Times one step of the frame delay's count, as the player paces it, at the two
// bounds the player uses most: 10000 (mouse-step mode) and 1000000 (start).
#include "platform.h"
#include "playback.h"
#include "steppacer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class PacedPlatform : public Platform
{
public:
    PictureRef holderPicture(const std::string &) override { return nullptr; }
    bool assignPicture(const PictureRef &) override { return true; }
    void processEvents() override {}
    bool clear() override { return true; }
    [[noreturn]] void end() override { throw 0; }
    void beginCount() override { pacer.begin(); }
    void countStep() override { pacer.step(); }

private:
    StepPacer pacer;
};

double medianStepMicroseconds(const Variant &bound, long steps, int runs)
{
    PacedPlatform platform;
    Playback core(platform);
    core.k = bound;
    std::vector<double> perStep;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        core.FrameDelay();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        perStep.push_back(took.count() / static_cast<double>(steps));
    }
    std::sort(perStep.begin(), perStep.end());
    return perStep[perStep.size() / 2];
}

// Rounded to two places as printed, with a negative zero made plain zero: two
// equal step times must not read as "-0.00".
double percentShown(double value)
{
    const double rounded = std::round(value * 100.0) / 100.0;
    return rounded == 0.0 ? 0.0 : rounded;
}

} // namespace

int main()
{
    // Figures go out as they come, even when the output is not a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double small = medianStepMicroseconds(Variant::int16(10000), 10001, 101);
    std::printf("count step at k = 10000:   %.4f us (median of 101 counts)\n", small);
    const double large = medianStepMicroseconds(Variant::int32(1000000), 1000001, 11);
    std::printf("count step at k = 1000000: %.4f us (median of 11 counts)\n", large);
    std::printf("difference between them:   %.2f %%\n",
                percentShown(100.0 * (large - small) / large));
    return 0;
}
