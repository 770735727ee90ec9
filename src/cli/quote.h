// File names as diagnostics show them.
#pragma once

#include <string>

namespace tobrel {

// The name as it is when it is UTF-8 text of printable characters. A name that holds a control
// character (a line feed, an escape, a C1 control, a format or bidirectional control such as a
// zero-width space or a right-to-left override) or bytes that are not UTF-8 would split or
// reorder the diagnostic's one line or reach the terminal raw: such a name is quoted for the
// shell, as GNU tools quote it, 'a'$'\n''b.zek', so that it can be pasted back.
std::string diagnostic_name(const char* name);

}  // namespace tobrel
