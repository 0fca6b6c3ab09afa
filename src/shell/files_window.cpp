#include "shell/files_window.h"

namespace vorn {

// No file can be bound yet, so there is nothing to read or write.
void ReadFiles() {}
void WriteFiles() {}

}  // namespace vorn
