#pragma once
// WRITECONAR: one MAREAS.DAT record from one entry of any kind (converted area, directory or
// parent record, filler), built through the field codecs and written in one piece.
#include <cstdint>
#include <string>

#include "area/area_entry.h"
#include "config/group_tables.h"
#include "config/settings.h"
#include "platform/file_system.h"
#include "report/messages.h"

namespace concord {

// The entry's ATTRIBUTES with 0x200 set exactly when ISDIR and 0x001 set exactly when ACTIVE.
std::uint32_t record_flags(const area::AreaEntry& entry);

// The 405 bytes of the entry's record. The name field holds TAG under AREATAGASNAME or when
// COMMENT is blank, else COMMENT; the origin is written only under CONVERTORIGIN; the group string
// is the entry's own CGROUP, else the text in GROUPNO, else the CGROUP of the entry's group (empty
// when it has none). Texts are cut to their fields; integers too large for theirs keep their low
// bytes.
std::string build_record(const area::AreaEntry& entry, const config::Settings& settings,
                         const config::GroupTables& groups);

// Settles the record flags into entry.ATTRIBUTES, reports "- Writing 405 bytes to file <path>"
// and writes the record at the file's position. False after reporting a short write; the file
// is neither closed nor rewound. `path` names the file in the messages only, as they show it
// (base::shown_path).
bool WRITECONAR(report::Messages& out, area::AreaEntry& entry, platform::File& file,
                const std::string& path, const config::Settings& settings,
                const config::GroupTables& groups);

}  // namespace concord
