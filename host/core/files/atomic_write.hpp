#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// Who may read a file the writer creates.
enum class FileAccess {
    Default,   // 0666 less the process's umask, like any new file; a replaced file's own mode
    OwnerOnly, // 0600, for key material
};

// The sibling path used while writing `target`: its extension replaced by
// "tmp-velmar" (Tesi.velmar -> Tesi.tmp-velmar, LEGGIMI -> LEGGIMI.tmp-velmar; a
// leading dot does not start an extension: .bozza -> .bozza.tmp-velmar).
std::string temporary_path_for(std::string const& target);

// Replaces `target` with `bytes` in one step, so a reader or a crash sees either the
// old or the new content: writes the temporary sibling, forces it to stable storage,
// renames it onto the target, then forces the folder entry to stable storage too.
// Without the two syncs a power loss soon after the rename can leave an empty or
// partial target on Linux file systems.
//
// The new file keeps the permission bits of the file it replaces (OwnerOnly: 0600),
// and its owner and group where the process may set them; a new file gets the usual
// mode. A symbolic link at `target` (or a chain of them) stays in place and the file
// it leads to is replaced; when that file does not exist yet, it is created.
//
// The temporary file is always created new (never through a link or into a file that
// was already there; when the usual name cannot be freed, a name with a random tail is
// used). Any failure ends with the system error text and removes the temporary file.
Result<void> write_atomically(std::string const& target, std::string_view bytes, FileAccess access = FileAccess::Default);

// Replaces `target` with a copy of the file `source` the same way, with the source's
// permission bits. Unlike a save, a symbolic link at `target` is itself replaced: a
// copy never writes through a link into the file it leads to.
Result<void> copy_atomically(std::string const& source, std::string const& target);

}
