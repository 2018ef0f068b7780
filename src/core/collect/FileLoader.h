#pragma once
// Loading chosen paths into the list off the window's thread. A worker
// looks at each path once (statx; one statvfs per device), searches the
// folders among them, writes the rows' names and new folders into the
// list's text store, and at the end puts the whole list (the rows it had
// and the new ones) in name order and marks the duplicates. The list itself
// is not touched: the window takes the finished list in one step, so a
// cancelled load leaves nothing behind. While a load runs nothing else may
// change the list or write to its text store.
#include "core/collect/Duplicates.h"
#include "core/collect/FileRowBuilder.h"
#include "core/collect/FolderWalk.h"
#include "core/collect/RowStore.h"
#include "core/util/DosTime.h"

#include <QElapsedTimer>
#include <atomic>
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

    // The list must stay as it is until the load has ended; sortKind is
    // the order the whole list is put in at the end.
    tFileLoader(const tRowStore &list, tIconTable icons, QList<QByteArray> paths, tWalkOptions walk,
                int sortKind = 0);
    ~tFileLoader(); // cancels and waits

    void start(ProgressFn progress, FinishedFn finished);
    void cancel() { m_cancel.store(true); }
    bool isCancelled() const { return m_cancel.load(); }
    // The worker is done (result() complete), whether finished reported it yet or not.
    bool isFinished() const { return m_done.load(); }
    void wait();
    tLoadResult &result() { return m_result; }

private:
    void run();
    void addRow(const char *path, qsizetype pathLen, const struct statx *st);
    quint32 folderFor(const char *path, qsizetype n);
    void report(bool force);
    void finish();

    const tRowStore &m_list;
    std::shared_ptr<tTextStore> m_text;
    QList<QByteArray> m_paths;
    tWalkOptions m_walk;
    int m_sortKind;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
    ProgressFn m_progress;
    FinishedFn m_finished;
    tLoadResult m_result;

    // worker state
    std::vector<tRowRecord> m_rows;
    tClusterCache m_clusters;
    tDosTimePacker m_dosTime;
    QHash<QByteArray, quint32> m_newFolderIds;
    QByteArray m_lastFolder;
    quint32 m_lastFolderId = 0;
    qsizetype m_reportedFolders = 0;
    tLoadProgress m_state;
    QElapsedTimer m_sinceReport;
    struct tIconSlot {
        QString ext;
        int index = -1;
    };
    std::vector<tIconSlot> m_iconCache;
};
