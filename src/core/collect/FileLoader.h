#pragma once
// Loading chosen paths into the list off the window's thread. A worker
// looks at each path once (statx; one statvfs per device), searches the
// folders among them and writes the rows' names and new folders into the
// list's text store; a second worker meanwhile keeps the whole list (the
// rows it had and the new ones) in name order, so that when the last file
// has been looked at, little is left but to mark the duplicates. The list
// itself is not touched: the window takes the finished list in one step, so
// a cancelled load leaves nothing behind. While a load runs nothing else may
// change the list or write to its text store.
#include "core/collect/Duplicates.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/FolderWalk.h"
#include "core/collect/RowStore.h"
#include "core/collect/Sorting.h"
#include "core/util/DosTime.h"

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <thread>

struct tLoadProgress {
    bool Searching = false;        // a folder is being searched
    qsizetype FilesFound = 0;      // files the search found so far
    QByteArray Folder;             // the folder being searched
    qsizetype Done = 0;            // paths dealt with, for the gauge
    qsizetype Total = 0;           // paths known so far
    qsizetype Rows = 0;            // new rows made so far
    quint64 Size = 0;              // their size on disk
    std::vector<tFolderEntry> NewFolders; // folders first met since the last report
    bool Sorting = false;          // every path is done; the list is being put in order
};

struct tLoadResult {
    bool Cancelled = false;
    QList<QByteArray> NotFound;      // given paths that are no file or folder, folders that could not be read
    qsizetype Added = 0;             // new rows
    tRowStore Rows;                  // the rows listed before and the new ones, in the new order, marked
    std::vector<std::uint32_t> NewPosition; // for each row listed before, its position now
    tDuplicateInfo Duplicates;
    tIconTable Icons;                // the icon list with the new rows' types
    std::vector<tFolderEntry> NewFolders;
};

class tFileLoader {
public:
    // Called on the worker thread: now and then while the load runs, and
    // once when it has ended (result() is then complete).
    using ProgressFn = std::function<void(tLoadProgress &&)>;
    using FinishedFn = std::function<void()>;

    // The list must stay as it is until the load has ended.
    tFileLoader(const tRowStore &list, tIconTable icons, QList<QByteArray> paths, tWalkOptions walk);
    ~tFileLoader(); // cancels and waits

    void start(ProgressFn progress, FinishedFn finished);
    void cancel() { m_cancel.store(true); }
    bool isCancelled() const { return m_cancel.load(); }
    // The worker is done (result() complete), whether finished reported it yet or not.
    bool isFinished() const { return m_done.load(); }
    // Counts the worker's looks at files and folders: a count that stands
    // still for long means a file system that no longer answers.
    quint64 steps() const { return m_steps.load(std::memory_order_relaxed); }
    void wait();
    tLoadResult &result() { return m_result; }

private:
    // What the first worker learned of one file, for the second to make
    // its row of.
    struct tSeen {
        const char *Path = nullptr; // followed by a 0 byte
        qsizetype PathLen = 0;
        quint64 Size = 0;   // on disk
        qint64 MTime = 0;
        bool Found = false;
    };

    void run();
    void see(const char *path, qsizetype pathLen, const struct statx *st);
    void step() { m_steps.store(m_steps.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); } // one writer
    void report(bool force);
    void handOver(bool last);
    void sortAsTheyCome();
    void makeRow(const tSeen &seen);
    quint32 folderFor(const char *path, qsizetype n);
    quint32 groupFor(std::uint32_t row);
    void mergeBatch(std::vector<std::uint32_t> &&batch);
    void finish();

    const tRowStore &m_list;
    std::shared_ptr<tTextStore> m_text;
    QList<QByteArray> m_paths;
    tWalkOptions m_walk;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<quint64> m_steps{0};
    std::thread m_thread;
    ProgressFn m_progress;
    FinishedFn m_finished;
    tLoadResult m_result;

    // The first worker: looks at every path, searches the folders.
    std::vector<tSeen> m_batch; // files not yet handed over
    // The paths of the files the searches found, one after another in
    // blocks that never move, as tSeen::Path points into them while the
    // second worker reads; no allocation of its own for each file.
    class tPathBlocks {
    public:
        const char *add(QByteArrayView folder, QByteArrayView name);

    private:
        std::vector<std::unique_ptr<char[]>> m_blocks;
        std::size_t m_used = 0, m_size = 0;
    };
    tPathBlocks m_found;
    tClusterCache m_clusters;
    tLoadProgress m_state;
    QElapsedTimer m_sinceReport;
    std::size_t m_reportedFolders = 0;

    // The second worker: makes the rows (names and new folders into the
    // text store) and keeps every row in name order as they come. Row
    // indexes run over the rows listed before, then the new ones. m_order
    // holds them in name order, equal names in index order; its top bit
    // marks a row whose name equals the one before (the folders decide
    // between them at the end, when every folder is known). m_group is each
    // row's group of equal case-folded names, for the duplicate marks.
    std::thread m_sorter;
    std::mutex m_lock; // the queue, and m_result.NewFolders while both run
    std::condition_variable m_queued;
    std::vector<std::vector<tSeen>> m_queue;
    bool m_lastQueued = false;
    std::vector<tRowRecord> m_rows; // the new rows
    std::vector<tNameKey> m_names;  // every row's name
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_mergeSpare; // the order before the last merge, its memory kept for the next
    std::vector<std::uint32_t> m_group;
    struct tGroupSlot {
        quint32 Hash = 0;
        std::uint32_t First = 0; // row + 1 of the group's first row; 0 empty
    };
    std::vector<tGroupSlot> m_groupSlots; // open addressing by name hash
    std::uint32_t m_groups = 0;
    bool m_sepSeen = false; // a name or folder holds the key separator
    tDosTimePacker m_dosTime;
    QHash<QByteArray, quint32> m_newFolderIds;
    QByteArray m_lastFolder;
    quint32 m_lastFolderId = 0;
    struct tIconSlot {
        QString ext;
        int index = -1;
    };
    std::vector<tIconSlot> m_iconCache;
};
