// FreeModeCaption: the line over the key slots that says which level this is and how
// many keys finish it. The slots show every key the level holds, and a level may hold
// more than it needs (level n is complete after n + 1), so without this line a player
// would hunt for keys the level never asks for.
//
// Scene fields: "FreeModeCaption": {"label": "KeysCanvas/Caption", "caption":
// "Level {level}: {keys} to find", "oneKey": "1 key", "manyKeys": "{} keys"}; {level}
// is the level's number from 1.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Text;
}

namespace VelmarGame {

class FreeModeCaption : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<FreeModeCaption>& t);  // scene fields

    velmar::Handle<velmar::Text> label;                // where the line is shown
    std::string caption = "Level {level}: {keys} to find";
    std::string oneKey = "1 key";
    std::string manyKeys = "{} keys";                  // {} is the number of keys

    // The line for the level of index `level` (0-based), as shown.
    std::string captionFor(int level) const;

protected:
    void start() override;
};

}  // namespace VelmarGame
