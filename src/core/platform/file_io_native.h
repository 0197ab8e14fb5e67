#pragma once
// The system calls behind file_io: one implementation per platform (file_io_posix.cpp,
// file_io_windows.cpp). Each raises FileError with the system's own text on failure;
// file_io.cpp adds what all platforms share (the fault hook, whole writes, copies).

#include "platform/file_io.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace trevo::native {

int Open(const std::string& path, File::Mode mode);
// Creates path exclusively for reading and writing; -1 when the name exists already.
int CreateNew(const std::string& path);
// One read: the bytes read, 0 at the end of the file.
std::size_t ReadSome(int handle, const std::string& path, void* buffer, std::size_t count);
// One write: the bytes written (0 when the device took none).
std::size_t WriteSome(int handle, const std::string& path, const void* buffer, std::size_t count);
void Seek(int handle, const std::string& path, std::int64_t offset);
std::int64_t Size(int handle, const std::string& path);
bool IsFolder(int handle);
void Sync(int handle, const std::string& path);
void Close(int handle, const std::string& path);
void CloseQuietly(int handle) noexcept;
// Lets the kernel move up to want bytes between two open files. Answers the bytes moved,
// or -1 when the kernel does not copy between these files (the caller then reads and
// writes, which also reports a real error with its own text).
std::int64_t KernelCopy(int in, int out, std::size_t want);

enum class PathKind { Missing, File, Folder };
PathKind KindOf(const std::string& path, std::int64_t* size = nullptr);
bool SameFile(const std::string& a, const std::string& b);
// Whether two absolute, normalised path texts name the same place (letter case ignored where
// the system ignores it).
bool SamePathText(const std::string& a, const std::string& b);
void Rename(const std::string& from, const std::string& to);
bool Delete(const std::string& path);
void CopyPermissions(const std::string& model, int handle);

} // namespace trevo::native
