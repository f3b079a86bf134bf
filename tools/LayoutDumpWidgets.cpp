// Widget state in layout dumps.
#include "tools/LayoutDump.h"

namespace tool {

void dumpWidgetState(engine::Node*, nlohmann::json&) {}

}  // namespace tool
