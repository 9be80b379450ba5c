// framebmp: turns povray renders into the player's BI_RLE8 frames and checks frame files.
#include "checker.h"
#include "palette.h"
#include "ppm.h"
#include "rle8.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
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

constexpr int kFrameCount = 15;

int usage()
{
    std::cerr << "usage:\n"
                 "  framebmp write IN.ppm OUT.bmp\n"
                 "  framebmp render POVRAY SCENE.pov OUTDIR WORKDIR\n"
                 "  framebmp check FILE.bmp...\n"
                 "  framebmp stats FILE.bmp...\n";
    return 2;
}

std::vector<std::uint8_t> frameFromPpm(const std::string &ppmPath)
{
    const RgbImage rgb = readPpm(ppmPath);
    if (rgb.width != kFrameWidth || rgb.height != kFrameHeight)
        throw std::runtime_error(ppmPath + ": picture is " + std::to_string(rgb.width) + "x" +
                                 std::to_string(rgb.height) + ", frames are 450x500");
    IndexedImage indexed{rgb.width, rgb.height, mapToPalette(rgb.pixels)};
    auto bytes = encodeBmp(indexed);
    // A frame that breaks a rule should never reach the assets folder.
    const auto problems = checkFrameFile(bytes);
    if (!problems.empty())
        throw std::runtime_error(ppmPath + ": " + problems.front());
    return bytes;
}

int writeCommand(const std::string &in, const std::string &out)
{
    writeFile(out, frameFromPpm(in));
    return 0;
}

std::string shellQuote(const std::string &s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string frameName(int frame, const char *extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame%02d.%s", frame, extension);
    return name;
}

// Each povray process is mostly start-up time, so running them side by side is what
// makes regenerating all frames fast.
int renderCommand(const std::string &povray, const std::string &scene, const fs::path &outDir,
                  const fs::path &workDir)
{
    fs::create_directories(outDir);
    fs::create_directories(workDir);
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::mutex logMutex;
    auto worker = [&] {
        for (int frame = next++; frame < kFrameCount; frame = next++) {
            const fs::path ppm = workDir / frameName(frame, "ppm");
            const fs::path log = workDir / frameName(frame, "log");
            const std::string command =
                shellQuote(povray) + " +I" + shellQuote(scene) + " +O" + shellQuote(ppm) +
                " +FP +W" + std::to_string(kFrameWidth) + " +H" + std::to_string(kFrameHeight) +
                " -D -P +WT1 Declare=Frame=" + std::to_string(frame) + " > " + shellQuote(log) +
                " 2>&1";
            std::string error;
            if (std::system(command.c_str()) != 0) {
                error = "povray failed, see " + log.string();
            } else {
                try {
                    writeFile((outDir / frameName(frame, "bmp")).string(),
                              frameFromPpm(ppm.string()));
                } catch (const std::exception &e) {
                    error = e.what();
                }
            }
            std::lock_guard lock(logMutex);
            if (error.empty()) {
                std::cout << "wrote " << (outDir / frameName(frame, "bmp")).string() << "\n";
            } else {
                ++failures;
                std::cerr << "frame " << frame << ": " << error << "\n";
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kFrameCount));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
    for (auto &t : pool) t.join();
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
        for (const auto &p : problems) std::cout << path << ": " << p << "\n";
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
        for (std::uint8_t p : image->pixels) ++counts[p];
        const auto used = std::count_if(counts.begin(), counts.end(), [](long c) { return c > 0; });
        std::cout << path << ": " << used << " entries:";
        for (int i = 0; i < kPaletteSize; ++i) {
            if (counts[std::size_t(i)] == 0)
                continue;
            const Rgb c = palette()[std::size_t(i)];
            std::cout << " " << i << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b)
                      << ")x" << counts[std::size_t(i)];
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
        if (args.size() == 3 && args[0] == "write")
            return writeCommand(args[1], args[2]);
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
