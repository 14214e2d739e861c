// MIME type names shared across the kits.
#pragma once

// The type of a file whose contents are not known: plain bytes.
inline constexpr const char* B_FILE_MIME_TYPE = "application/octet-stream";
