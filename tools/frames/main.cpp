// framebmp: turns povray renders into the player's BI_RLE8 frames and checks frame files.
#include "checker.h"
#include "families.h"
#include "framelist.h"
#include "palette.h"
#include "ppm.h"
#include "rle8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace framefile;

namespace {

constexpr int kFrameCount = framelist::count;

int usage()
{
    std::cerr << "usage:\n"
                 "  framebmp write SHADED.ppm IDENTITY.ppm OUT.bmp\n"
                 "  framebmp render POVRAY SCENE.pov OUTDIR WORKDIR\n"
                 "  framebmp check FILE.bmp...\n"
                 "  framebmp stats FILE.bmp...\n";
    return 2;
}

std::vector<std::uint8_t> frameFromRenders(const std::string &shadedPath,
                                           const std::string &identityPath)
{
    const RgbImage render = readPpm(shadedPath);
    if (render.width != kFrameWidth * kIdentityScale ||
        render.height != kFrameHeight * kIdentityScale)
        throw std::runtime_error(shadedPath + ": picture is " + std::to_string(render.width) + "x" +
                                 std::to_string(render.height) + ", shaded renders are 1350x1500");
    const RgbImage shaded = shrink(render, kIdentityScale);
    auto bytes = encodeBmp(mapWithFamilies(shaded, readPpm(identityPath)));
    // A frame that breaks a rule should never reach the assets folder.
    const auto problems = checkFrameFile(bytes);
    if (!problems.empty())
        throw std::runtime_error(shadedPath + ": " + problems.front());
    return bytes;
}

// An unchanged frame keeps its timestamp, so regenerating without a scene change
// leaves the player's resources, and so the whole build, up to date.
bool writeIfChanged(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    if (fs::exists(path) && readFile(path.string()) == bytes)
        return false;
    writeFile(path.string(), bytes);
    return true;
}

int writeCommand(const std::string &shaded, const std::string &identity, const std::string &out)
{
    writeFile(out, frameFromRenders(shaded, identity));
    return 0;
}

std::string shellQuote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

fs::path frameFile(int frame)
{
    return fs::path(framelist::files[std::size_t(frame)]);
}

// Runs one pass into OUT, its messages into OUT with .log for an extension; returns an
// error text, empty on success.
std::string runPovray(const std::string &povray, const std::string &scene, const fs::path &out,
                      int frame, bool identity)
{
    fs::path log = out;
    log.replace_extension(".log");
    // Both passes sample each pixel of a picture three times as large once, so they
    // are deterministic and every identity pixel holds exactly one code colour. The
    // shaded pass is shrunk by averaging, which smooths every edge by how much of the
    // frame pixel each part covers; povray's own adaptive anti-aliasing refines only
    // where neighbouring samples already differ, and leaves stair steps along shallow
    // edges. -D and -P: no preview window, no pause. +WT1 also keeps the output the
    // same from run to run: the key light samples its area adaptively, and with more
    // render threads a pixel or two of its soft shadows can come out otherwise.
    std::string command = shellQuote(povray) + " +I" + shellQuote(scene) + " +O" +
                          shellQuote(out.string()) + " +FP +W" +
                          std::to_string(kFrameWidth * kIdentityScale) + " +H" +
                          std::to_string(kFrameHeight * kIdentityScale) +
                          " -D -P +WT1 -A Declare=Frame=" + std::to_string(frame);
    if (identity)
        command += " Declare=Identity=1";
    command += " > " + shellQuote(log.string()) + " 2>&1";
    return std::system(command.c_str()) == 0 ? "" : "povray failed, see " + log.string();
}

// Runs job(0) .. job(count - 1) on one thread per core.
template <typename Job> void parallelFor(int count, Job job)
{
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            job(i);
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(count));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    for (auto &t : pool)
        t.join();
}

// Each povray process runs on one thread, so running them side by side is what makes
// regenerating all frames fast. The slow shaded passes go first and the quick identity
// passes fill in behind them, so no core idles while one frame finishes.
int renderCommand(const std::string &povray, const std::string &scene, const fs::path &outDir,
                  const fs::path &workDir)
{
    fs::create_directories(outDir);
    fs::create_directories(workDir);
    const auto render = [&](int frame, const char *pass) {
        return workDir / frameFile(frame).replace_extension(std::string(pass) + ".ppm");
    };
    std::array<std::string, kFrameCount> errors;
    std::mutex mutex;
    int passesDone = 0;
    // A render takes tens of seconds; a line as each pass ends shows it moving.
    // Flushed at once, since a pipe or a build tool's log would otherwise hold
    // the lines back until the end.
    parallelFor(2 * kFrameCount, [&](int job) {
        const int frame = job % kFrameCount;
        const bool identity = job >= kFrameCount;
        const char *pass = identity ? "identity" : "shaded";
        const std::string error = runPovray(povray, scene, render(frame, pass), frame, identity);
        std::lock_guard lock(mutex);
        if (errors[std::size_t(frame)].empty())
            errors[std::size_t(frame)] = error;
        std::cout << frameFile(frame).string() << ": " << pass << " pass "
                  << (error.empty() ? "rendered" : "failed") << " (" << ++passesDone << " of "
                  << 2 * kFrameCount << ")" << std::endl;
    });

    std::atomic<int> failures{0};
    parallelFor(kFrameCount, [&](int frame) {
        std::string error = errors[std::size_t(frame)];
        const fs::path bmp = outDir / frameFile(frame);
        bool written = false;
        if (error.empty()) {
            try {
                written = writeIfChanged(bmp, frameFromRenders(render(frame, "shaded").string(),
                                                               render(frame, "identity").string()));
            } catch (const std::exception &e) {
                error = e.what();
            }
        }
        std::lock_guard lock(mutex);
        if (error.empty()) {
            std::cout << (written ? "wrote " : "unchanged ") << bmp.string() << std::endl;
        } else {
            ++failures;
            std::cerr << "frame " << frame << ": " << error << "\n";
        }
    });
    return failures == 0 ? 0 : 1;
}

int checkCommand(const std::vector<std::string> &paths)
{
    int bad = 0;
    for (const auto &path : paths) {
        std::vector<std::string> problems;
        try {
            problems = checkFrameFile(readFile(path));
        } catch (const std::exception &e) {
            problems.push_back(e.what());
        }
        if (problems.empty()) {
            std::cout << path << ": ok\n";
            continue;
        }
        ++bad;
        for (const auto &p : problems)
            std::cout << path << ": " << p << "\n";
    }
    return bad == 0 ? 0 : 1;
}

// Which palette entries a frame uses and how often: the quickest way to see whether
// shading lands on distinct entries or collapses onto one.
int statsCommand(const std::vector<std::string> &paths)
{
    int bad = 0;
    for (const auto &path : paths) {
        std::string problem;
        const auto image = decodeBmp(readFile(path), &problem);
        if (!image) {
            std::cout << path << ": " << problem << "\n";
            ++bad;
            continue;
        }
        std::vector<long> counts(kPaletteSize, 0);
        for (std::uint8_t p : image->pixels)
            ++counts[p];
        const auto used = std::count_if(counts.begin(), counts.end(), [](long c) { return c > 0; });
        std::cout << path << ": " << used << " entries:";
        for (int i = 0; i < kPaletteSize; ++i) {
            if (counts[std::size_t(i)] == 0)
                continue;
            const Rgb c = palette()[std::size_t(i)];
            std::cout << " " << i << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")x"
                      << counts[std::size_t(i)];
        }
        std::cout << "\n";
    }
    return bad == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "write")
            return writeCommand(args[1], args[2], args[3]);
        if (args.size() == 5 && args[0] == "render")
            return renderCommand(args[1], args[2], args[3], args[4]);
        if (args.size() >= 2 && args[0] == "check")
            return checkCommand({args.begin() + 1, args.end()});
        if (args.size() >= 2 && args[0] == "stats")
            return statsCommand({args.begin() + 1, args.end()});
    } catch (const std::exception &e) {
        std::cerr << "framebmp: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
