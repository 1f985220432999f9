#pragma once

// The store's own step after a whole file has been appended to the list.

// Indexes the list for the duplicate test now, while the user waits for the file anyway, rather
// than at the editor's first Save. Without the memory for it, the first Exists does it instead.
void IndexListForDuplicates() noexcept;
