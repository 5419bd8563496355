// velmar: the game in a window, or headless (tests, benchmarks and bots drive that).
#include <cstdio>
#include <variant>

#include "game/game_components.h"
#include "platform/core/component_registry.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/engine.h"

int main(int argc, char** argv) {
    auto parsed = velmar::parseCommandLine(argc, argv);
    if (auto* exit = std::get_if<velmar::CommandLineExit>(&parsed)) {
        std::fputs(exit->text.c_str(), exit->code == 0 ? stdout : stderr);
        std::fputc('\n', exit->code == 0 ? stdout : stderr);
        return exit->code;
    }
    // The game's own behaviours, so scene files can name them; the engine adds the
    // platform's components itself.
    VelmarGame::registerGameComponents(velmar::ComponentRegistry::global());
    velmar::Engine engine;
    return engine.run(std::get<velmar::RunOptions>(parsed));
}
