// Full paths of file names typed by the user or given on the command line.
#pragma once

// The name as a full path: the current directory in front of a relative
// name, "." and ".." steps kept as typed.  A static buffer, valid until the
// next call.  A null or empty name gives the current directory and "/".
const char* expand_file_name(const char* name);
