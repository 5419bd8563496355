// What the command line asks of one run of the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmar {

struct RunOptions {
    bool headless = false;                   // no window or audio device; virtual clock
    std::string dataDir;                     // settings store and analytics log
    std::string contentDir;                  // scenes, prefabs and tables
    std::string scene;                       // first scene; empty = the build's first
    std::vector<std::string> sets;           // FIELD=VALUE game-state assignments
    std::vector<std::string> stores;         // KEY=VALUE store writes before the first scene
    std::string inputFile;                   // scripted input, or a recording to replay
    std::string recordFile;                  // write the session as a replayable recording
    std::optional<double> seconds;           // stop after that much loop time
    std::optional<long long> frames;         // stop after that many frames
    std::string untilScene;                  // stop once that scene has loaded
    bool trace = false;                      // JSON lines on stdout
    std::optional<unsigned long long> seed;  // random seed
    std::optional<int> memoryMb;             // system memory reported to the game
    std::string ads;                         // simulated ad network behaviour
    std::string analytics;                   // local analytics service behaviour
    std::string screenshot;                  // PNG of the last frame
    bool fullscreen = false;                 // start in desktop fullscreen
    int windowWidth = 1280;                  // the window (points), or a headless screenshot
    int windowHeight = 720;
    std::optional<int> quality;  // starting quality level (index)
    bool dumpTree = false;       // print the scene tree at exit
};

}  // namespace velmar
