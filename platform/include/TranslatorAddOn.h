/* The C entry interface that every translator add-on exports. A translator
 * is a shared library in a translators folder; the roster dlopen()s it and
 * calls vistel_translator_entry() once to get its description. Plain C so an
 * add-on needs none of the platform's C++ classes and the boundary stays
 * stable across compilers. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VISTEL_TRANSLATOR_ABI_VERSION 1
#define VISTEL_TRANSLATOR_ENTRY "vistel_translator_entry"

/* A seekable byte stream handed to the add-on by the roster. Every call
 * returns a negative status code (the platform's status_t values) on error. */
typedef struct vistel_stream
{
	void* cookie;
	/* Reads up to size bytes; returns the count read, 0 at the end. */
	int64_t (*read)(void* cookie, void* buffer, size_t size);
	/* Writes size bytes; returns the count written. */
	int64_t (*write)(void* cookie, const void* buffer, size_t size);
	/* whence is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position. */
	int64_t (*seek)(void* cookie, int64_t offset, int whence);
	int64_t (*position)(void* cookie);
	/* Total length, or a negative status when the stream cannot tell. */
	int64_t (*size)(void* cookie);
	/* Optional (may be NULL, or return NULL): memory the stream holds for
	 * the bytes [offset, offset + size), so that a decoder can write pixel
	 * rows in place instead of through write(). Bytes filled this way count
	 * as written; the caller still seeks past them. */
	void* (*direct)(void* cookie, int64_t offset, size_t size);
} vistel_stream;

/* Per-call options and reports. The roster fills it from the ioExtension
 * message ("/documentIndex") and copies reports back ("/documentCount"). */
typedef struct vistel_extension
{
	int32_t documentIndex; /* in: page wanted, 1 = first; 0 = not given */
	int32_t documentCount; /* out: pages the document holds; 0 = not reported */
} vistel_extension;

typedef struct vistel_format
{
	uint32_t type;    /* four-character type code */
	uint32_t group;   /* B_TRANSLATOR_BITMAP for images */
	float quality;    /* 0..1: how faithfully the format is handled */
	float capability; /* 0..1: how much of the format is handled */
	const char* MIME; /* "image/png" */
	const char* name; /* "PNG image" */
} vistel_format;

/* What Identify reports about a source it accepts. */
typedef struct vistel_identity
{
	uint32_t type;
	uint32_t group;
	float quality;
	float capability;
	char name[251];
	char MIME[251];
} vistel_identity;

typedef struct vistel_translator
{
	int32_t abiVersion; /* VISTEL_TRANSLATOR_ABI_VERSION */
	const char* name;
	const char* info;
	int32_t version;
	const vistel_format* inputFormats;
	int32_t inputCount;
	const vistel_format* outputFormats;
	int32_t outputCount;

	/* Looks at the start of source (headers only, no pixel memory) and
	 * returns 0 with identity filled when it can translate it into
	 * wantedType (0: its default output), else a negative status
	 * (B_NO_TRANSLATOR when the data is not its format). hintType may be 0
	 * and hintMIME NULL. The roster rewinds source before each call. */
	int32_t (*identify)(vistel_stream* source, uint32_t hintType, const char* hintMIME,
	                    vistel_extension* extension, vistel_identity* identity,
	                    uint32_t wantedType);

	/* Converts source into wantedType on destination. identity is what
	 * identify reported (may be NULL). Returns 0 or a negative status. */
	int32_t (*translate)(vistel_stream* source, const vistel_identity* identity,
	                     vistel_extension* extension, uint32_t wantedType,
	                     vistel_stream* destination);
} vistel_translator;

typedef const vistel_translator* (*vistel_translator_entry_func)(void);

#ifdef __cplusplus
}
#endif
