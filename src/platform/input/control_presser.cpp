#include "platform/input/control_presser.h"

namespace velmar {

// Defined here so the interface's type information lives in one place.
ControlPresser::~ControlPresser() = default;

}  // namespace velmar
