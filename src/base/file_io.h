// Reading a whole file into memory, with the operating system's error when
// it cannot be opened or read. The one place that reads files: the lexer
// (documents opened by path) uses it.
#ifndef TRESSA_BASE_FILE_IO_H_
#define TRESSA_BASE_FILE_IO_H_

#include <string>
#include <system_error>
#include <variant>

namespace tressa::base {

// The bytes of the file at `path`, or the error of opening or reading it. A
// regular file is read into a buffer of its size; other files (pipes, device
// files) are read to their end.
std::variant<std::string, std::error_code> read_file(const std::string& path);

}  // namespace tressa::base

#endif  // TRESSA_BASE_FILE_IO_H_
