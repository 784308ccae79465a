#pragma once
// Adoption: on the day a BBS that already has its board list starts keeping board numbers, the
// new area database learns the boards of the existing MAREAS.DAT, so that every area the FMail
// setup still has stays on the board its callers' last-read pointers and access lists name.
#include <optional>
#include <string>

#include "concord/area_database.h"
#include "concord/area_matching.h"
#include "concord/board_comparison.h"
#include "config/settings.h"
#include "platform/file_system.h"
#include "report/messages.h"

namespace concord {

// Whether this run may begin the area database the way `option` (--adopt, --renumber) asks:
// only with KEEPBOARDNUMBERS and while there is no area database; false after "! OPTION needs
// KEEPBOARDNUMBERS and no area database yet". A database that cannot be looked at is left to
// the database's own open to fail on.
bool may_begin_database(report::Messages& out, platform::FileSystem& fs,
                        const std::string& database_dir, const config::Settings& settings,
                        const std::string& option);

// The areas of the MAREAS.DAT at `path` as read before it is replaced (`old`; none: there is no
// such file): `areas` points at them. kFailed after "! Cannot adopt board numbers from PATH: "
// and the reason (no whole number of records, no area, cannot be read). Without an old file,
// none (null), after "? No Concord area-configuration PATH to adopt board numbers from".
report::Result areas_to_adopt(report::Messages& out, const std::string& path,
                              const std::optional<OldAreas>& old, const AreaStore*& areas);

// The new, empty database learns each area's tag and board, in board order ("- Adopted N board
// numbers"); a board that CBOARD's five digits cannot hold is not learnt, so its area counts as
// new.
void adopt_boards(report::Messages& out, AreaDatabase& database, const AreaStore& areas);

}  // namespace concord
