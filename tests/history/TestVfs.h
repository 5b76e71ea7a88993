/*
 * Wraps the process's default SQLite VFS so tests can count syncs of WAL files and simulate a full
 * disk. The constructor copies the default VFS, swaps in its own xOpen and registers the copy as
 * the new default. Each opened file is a File wrapper followed, in the same allocation, by the
 * real VFS's file, and every io method forwards to that inner file. The two public atomics reach
 * all wrapped files through owner, so a test can flip diskFull or read logSyncs while connections
 * use them on any thread.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace quillon::testing {

// The system's SQLite file layer with a count of the syncs of every log
// (WAL) file and a switch that fills the disk: while it is on, every write
// to a database or its log fails with SQLITE_FULL. While installed it is the
// default, so connections opened meanwhile use it.
class TestVfs
{
public:
    TestVfs()
    {
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the real VFS keeps every method except xOpen, so lookups, deletes and the other
        // VFS calls go straight to the system layer.
        vfs_ = *real_;
        vfs_.pNext = nullptr;
        vfs_.zName = "quillon-test";
        // SQLite allocates szOsFile bytes per open file. The wrapper's File comes first and the
        // real file sits right behind it, which open relies on with &wrapper + 1.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        // The 1 makes it the default VFS, so connections opened without a VFS name use it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Connections opened through it must be closed before.
    ~TestVfs() { sqlite3_vfs_unregister(&vfs_); }
    TestVfs(const TestVfs &) = delete;
    TestVfs &operator=(const TestVfs &) = delete;

    // Incremented only for files opened with SQLITE_OPEN_WAL.
    std::atomic<int> logSyncs{0};
    std::atomic<bool> diskFull{false};

private:
    // base is the first member because SQLite hands back the sqlite3_file pointer it allocated,
    // and self casts that pointer to File.
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
        TestVfs *owner;
        bool isLog;
        bool isDatabase;
    };

    static File &self(sqlite3_file *file) { return *reinterpret_cast<File *>(file); }
    static sqlite3_file *real(sqlite3_file *file) { return self(file).real; }

    static int open(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *owner = static_cast<TestVfs *>(vfs->pAppData);
        File &wrapper = self(file);
        // The real file's storage lies directly after the wrapper, as sized in the constructor.
        wrapper.real = reinterpret_cast<sqlite3_file *>(&wrapper + 1);
        wrapper.owner = owner;
        wrapper.isLog = flags & SQLITE_OPEN_WAL;
        wrapper.isDatabase = flags & SQLITE_OPEN_MAIN_DB;
        // Zeroed before xOpen, so pMethods reads null if the real open fails without setting it.
        std::memset(wrapper.real, 0, size_t(owner->real_->szOsFile));
        const int rc = owner->real_->xOpen(owner->real_, name, wrapper.real, flags, outFlags);
        // SQLite calls xClose after xOpen only when pMethods is non-null. The wrapper therefore
        // offers its methods only when the inner file received some.
        wrapper.base.pMethods = wrapper.real->pMethods ? &kMethods : nullptr;
        return rc;
    }

    static int close(sqlite3_file *f)
    {
        return real(f)->pMethods->xClose(real(f));
    }
    static int read(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
    {
        return real(f)->pMethods->xRead(real(f), data, amount, offset);
    }
    static int write(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
    {
        // Only the main database and WAL files fail; other files, such as journals or temporary
        // files, are still written normally.
        if (self(f).owner->diskFull && (self(f).isLog || self(f).isDatabase))
            return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }
    static int truncate(sqlite3_file *f, sqlite3_int64 size)
    {
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file *f, int flags)
    {
        // Every sync of a WAL file is counted, whatever the flags.
        if (self(f).isLog)
            ++self(f).owner->logSyncs;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file *f, sqlite3_int64 *size)
    {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int lock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int checkReservedLock(sqlite3_file *f, int *out)
    {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file *f, int op, void *arg)
    {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file *f)
    {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
    {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    static int shmLock(sqlite3_file *f, int offset, int n, int flags)
    {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
    static int fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
    {
        return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    }
    static int unfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
    {
        return real(f)->pMethods->xUnfetch(real(f), offset, p);
    }

    // Version 3 io methods include the shared-memory and fetch entries that WAL mode uses; each
    // entry forwards to the inner file.
    static constexpr sqlite3_io_methods kMethods = {
        3, &close, &read, &write, &truncate, &sync, &fileSize, &lock, &unlock, &checkReservedLock,
        &fileControl, &sectorSize, &deviceCharacteristics, &shmMap, &shmLock, &shmBarrier, &shmUnmap,
        &fetch, &unfetch,
    };

    sqlite3_vfs *real_ = nullptr;
    sqlite3_vfs vfs_{};
};

} // namespace quillon::testing
