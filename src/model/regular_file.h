#pragma once
// The one way VORN opens a file that must be a regular file: recordings, fed files, the file
// table's files and pictures. A directory, a device or a pipe is refused without ever waiting on
// it (the open does not block, and what was opened is checked again, since something else may
// have taken the name in between), and a file opened for writing is emptied only once it passed.
// The file table puts its identity check (one file open once, by device and inode) on top.

#include <sys/stat.h>

#include <string>

namespace vorn {

enum class file_access { reading, writing, appending };

// What may refuse a regular file by its status once it is open (the file table: a file it holds
// already); true takes it.
using file_acceptor = bool (*)(const struct stat& status, const void* context);

// Opens name as a regular file. Returns the descriptor (blocking, closed on exec) or -1 with
// errno: ENODEV for what is no regular file, EBUSY for a file accept refused, else the system's.
int OpenRegular(const char* name, file_access access, file_acceptor accept = nullptr,
                const void* context = nullptr);

// The file a save to name replaces: name itself, or, where name is a symbolic link, the regular
// file it leads to (so the link stays a link). "" with errno ENODEV when name is, or leads to,
// something that is no regular file (a device, a pipe, a directory), so that a save never puts a
// plain file in its place; nothing there is fine.
std::string SaveTargetOf(const std::string& name);

}  // namespace vorn
