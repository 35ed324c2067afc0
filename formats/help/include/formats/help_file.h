#pragma once
// The help file "Help.hlp": topics, one per help context, and an index from contexts
// to the topics' positions. The help compiler writes it, the help viewer reads it.
// All numbers are little-endian.
//
//   offset 0   u32 HelpFileMagic
//   offset 4   u32 file size less 8
//   offset 8   u32 position of the index
//   offset 12  the stored objects: the topics, then the index.
//
// Every position (the one at offset 8 and those in the index) points at the u16 type
// number of a stored object, its first byte; its fields follow.
//   Topic (HelpTopicType): u16 paragraph count; each paragraph u16 size S, u8 wrap
//          flag (1 wrapped, 0 not), S bytes (13 ends a line); u16 cross reference
//          count; each cross reference u16 target context, u16 offset (1-based over
//          the bytes of all the topic's paragraphs in order), u8 length.
//   Index (HelpIndexType): u16 count N; N u32 positions, 0 for a context without a
//          topic.
#include <cstddef>
#include <cstdint>

constexpr std::uint32_t HelpFileMagic = 0x46484246;
constexpr std::uint16_t HelpTopicType = 10000;
constexpr std::uint16_t HelpIndexType = 10001;

// The header's fields and its size: the first object starts after it.
constexpr std::size_t HelpMagicAt = 0;
constexpr std::size_t HelpFileSizeAt = 4;
constexpr std::size_t HelpIndexPositionAt = 8;
constexpr std::size_t HelpHeaderSize = 12;
// The size field counts the file's bytes after the magic and the size field.
constexpr std::uint32_t HelpFileSizeUncounted = 8;

// The fixed-size parts of the objects: a cross reference (target, offset, length)
// and an entry of the index.
constexpr std::size_t HelpCrossRefSize = 2 + 2 + 1;
constexpr std::size_t HelpIndexEntrySize = 4;
