#pragma once
// ---------------------------------------------------------------------------
// StoreSync: makes a committed store write durable beyond the process where
// the file system alone does not. On the desktop SQLite's own sync is the
// whole story and this does nothing. In the browser the data folder lives
// in IndexedDB (IDBFS): after every commit the folder is copied there, a
// copy at a time (a commit during a copy is copied right after it); the
// page also copies it when it is hidden or closed.
// ---------------------------------------------------------------------------

namespace engine {

class StoreSync {
public:
    static void Committed();
};

} // namespace engine
