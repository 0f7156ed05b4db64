// The host calls the descriptor and list services by entry position: every
// named entry must sit at its position × the pointer size, and the tables
// must hold every entry. The tail of protocol/descriptor_services.h, which
// includes it after the tables, so that every unit that sees them checks
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#if UINTPTR_MAX == 0xFFFFFFFFu
// Checked for 32-bit builds only; the position checks below multiply by the entry size, so they
// hold for either pointer width.
static_assert(sizeof(UnnamedEntry) == 4, "the host's tables have 4-byte entries");
#endif

// Compares position alone, not the signature: a routine declared with wrong arguments still
// passes. The message joins both names, as in "ListService.itemCount".
#define ENTRY_AT(table, entry, position) \
    static_assert(offsetof(table, entry) == (position) * sizeof(UnnamedEntry), #table "." #entry)

// Catches an entry added after getData, which no offset check would notice: 46 entries of 4 bytes
// make 184.
static_assert(sizeof(DescriptorService) == kDescriptorServiceEntries * sizeof(UnnamedEntry));
ENTRY_AT(DescriptorService, newDescriptor, 0);
ENTRY_AT(DescriptorService, disposeDescriptor, 1);
ENTRY_AT(DescriptorService, containsKey, 4);
ENTRY_AT(DescriptorService, setInt32, 9);
ENTRY_AT(DescriptorService, setDouble, 10);
// Unnamed entries are covered through their neighbours: without unnamed11, setText would land at
// 11 and fail here.
ENTRY_AT(DescriptorService, setText, 12);
ENTRY_AT(DescriptorService, setFlag, 13);
ENTRY_AT(DescriptorService, setList, 14);
ENTRY_AT(DescriptorService, getInt32, 22);
ENTRY_AT(DescriptorService, getDouble, 23);
ENTRY_AT(DescriptorService, getText, 26);
ENTRY_AT(DescriptorService, getFlag, 27);
ENTRY_AT(DescriptorService, getList, 28);
ENTRY_AT(DescriptorService, toHandle, 39);
ENTRY_AT(DescriptorService, fromHandle, 40);
ENTRY_AT(DescriptorService, setData, 43);
ENTRY_AT(DescriptorService, getDataSize, 44);
ENTRY_AT(DescriptorService, getData, 45);

static_assert(sizeof(ListService) == kListServiceEntries * sizeof(UnnamedEntry));
ENTRY_AT(ListService, newList, 0);
ENTRY_AT(ListService, disposeList, 1);
ENTRY_AT(ListService, itemCount, 3);
ENTRY_AT(ListService, appendDouble, 5);
ENTRY_AT(ListService, appendObject, 10);
ENTRY_AT(ListService, doubleAt, 18);
// With 4-byte entries objectAt starts at byte 96 and ends the table at 100, the size required
// above.
ENTRY_AT(ListService, objectAt, 24);

#undef ENTRY_AT
