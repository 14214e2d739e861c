// Limits, open modes and node kinds shared by the storage classes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "SupportDefs.h"

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 4096 // PATH_MAX on Linux
#define B_ATTR_NAME_LENGTH 256
#define B_MIME_TYPE_LENGTH 256

// BFile open modes. One access mode, or'ed with any of the flags.
enum : uint32
{
	B_READ_ONLY = 0x0000,
	B_WRITE_ONLY = 0x0001,
	B_READ_WRITE = 0x0002,
	B_FAIL_IF_EXISTS = 0x0100,
	B_CREATE_FILE = 0x0200,
	B_ERASE_FILE = 0x0400,
	B_OPEN_AT_END = 0x0800,
};

// Kinds of node, for BDirectory::Contains.
enum node_flavor
{
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};
