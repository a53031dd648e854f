#pragma once

namespace lintwin {

// True for a file of the kernel's own file systems (/proc, /sys and their kin), whose bytes
// are made as they are read: its size says nothing of them, and it can be read only in
// order, like a pipe.
bool isKernelMadeFile(int fd);

}  // namespace lintwin
