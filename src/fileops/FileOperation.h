#pragma once
// The program's own copy/move engine: every listed file is copied or moved
// into one target folder. No widgets: the progress window only watches a job.
//
// What the engine promises, on every file system it meets (ext4, xfs, tmpfs,
// exFAT and FAT sticks through FUSE, NTFS through ntfs-3g, network shares):
// - nothing is ever overwritten: a name that is taken gets the next free
//   "name (2).ext", "name (3).ext", ... (the create or publish itself is the
//   check, so two writers can never pick the same name; a target that ignores
//   letter case answers "taken" for "a.txt" beside "A.txt" and so renames it);
// - no partial file ever stands under a final name: data is written to an
//   unnamed (O_TMPFILE) or hidden temporary file and given its name only when
//   it is whole and on the disk ("durable before visible"); where the target
//   has neither unnamed files, nor rename without replace, nor hard links, the
//   name is reserved by an empty file of this job that the whole copy then
//   replaces, or, where a rename there cannot replace a file at all (plain
//   SFTP servers), the copy is simply renamed to its name;
// - a moved source is removed only after its copy is published and on the
//   disk, only while that copy is still there as published, and only while
//   the source is still the file that was copied;
// - a copy keeps what `cp -p` keeps (times, permissions never wider than the
//   source's, ACL, extended attributes, owner where permitted) and holes;
// - "done" means the file and its name are on the disk.
//
// The data of many files is copied by several workers at once, while one
// thread gives the copies their names in list order: collision numbers, the
// result and the questions asked are those of a copy done file by file.
#include "fileops/FileStamp.h"

#include <QByteArray>
#include <sys/stat.h>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

enum class tFileOpKind { Copy, Move };

// The narrow seam through which the engine writes and syncs. Every call
// behaves as the system call of the same name: -1 with errno on failure.
// Tests derive from it to make a write fail with "no space" where a small
// file system cannot be mounted; the engine uses the real calls otherwise.
class tFileOpSystem {
public:
    virtual ~tFileOpSystem() = default;
    virtual int clone(int inFd, int outFd);                              // ioctl FICLONE
    virtual ssize_t copyRange(int inFd, int outFd, size_t len);          // copy_file_range, file positions
    virtual ssize_t write(int fd, const void *buf, size_t len);          // write
    virtual int syncfs(int fd);                                          // syncfs
    virtual int fsync(int fd);                                           // fsync
    virtual int fadvise(int fd, off_t offset, off_t len, int advice);   // posix_fadvise (returns the error, as it does)
};

struct tFileOpResult;

struct tFileOpRequest {
    tFileOpKind Operation = tFileOpKind::Copy;
    std::vector<QByteArray> Sources; // native byte paths in list order
    QByteArray Target;               // the target folder (a trailing '/' is optional)
    bool RenameOnCollision = true;   // false: a taken name fails that file (EEXIST), still nothing overwritten
    std::shared_ptr<tFileOpSystem> System; // null: the real system calls
    int Threads = 0;                 // copy workers; 0: as many as pay on this machine
    bool Verify = false;             // read every copy back from the disk and compare it with what was read
    // Asked on the job's thread once every source has had its first look
    // (stat for a copy, lstat for a move) and before any file is touched,
    // with each source's status from that look and whether it could be
    // had: false refuses the job there (Refused, every file NotDone).
    std::function<bool(const std::vector<struct stat> &stats, const std::vector<char> &found)> Check;
    // When not empty, one per source: the name the file is to have in the
    // target (the first of its collision names) instead of its own. An undo
    // gives a moved file back the name it had.
    std::vector<QByteArray> Names;
    // When set, asked on the job's thread before anything else to fill in
    // Sources and, where used, Names: a list of many thousand paths is built
    // there rather than on the window's thread.
    std::function<void(std::vector<QByteArray> &sources, std::vector<QByteArray> &names)> MakeList;
    // When set, called on the job's thread with the whole result once the
    // job has ended, before finished(): work over every file, and freeing
    // it, stays off the window's thread. What it leaves is the job's result.
    std::function<void(tFileOpResult &)> Finish;
};

enum class tFileOpStatus {
    NotDone, // not reached, or left when the job was cancelled
    Done,    // FinalPath holds the file now
    Failed,  // Error/Reason say why; the source is untouched and nothing of it is left in the target
};

// Where a file failed, so that the window can word the message.
enum class tFileOpStep {
    None,
    OpenTarget,    // the target folder cannot be opened
    OpenSource,    // the source is missing or unreadable
    NotAFile,      // the source is a folder or a special file
    CreateTarget,  // the temporary file in the target cannot be made
    CopyData,      // reading or writing the data (ENOSPC, EDQUOT, EIO, ...)
    Publish,       // giving the copy its final name
    Sync,          // making the copies durable (syncfs of the target)
    SourceChanged, // a moved source changed after it was copied: it is kept, the copy dropped
    RemoveSource,  // a moved source cannot be removed: it is kept, the copy dropped
    Rename,        // moving within one file system
    ChangedDuringCopy, // the source kept changing while it was copied (checked twice)
    CopyGone,      // a moved file's copy vanished or was replaced in the target: the source is kept
    NameRefused,   // the target's file system does not allow this name (FAT, exFAT: : ? * " < > | \, trailing dot or blank)
    TooLarge,      // the file is larger than the target's file system can hold (FAT32: 4 GiB - 1)
    ListedTwice,   // the same file (device and inode) is listed earlier; done once, this row is not done again
    Verify,        // the copy read back from the disk differs from the source as it was read: not published
    NameTooLong,   // the name is longer than the target's file system takes (davfs2: 248 bytes)
};

struct tFileOpOutcome {
    QByteArray Source;                       // as requested
    tFileOpStatus Status = tFileOpStatus::NotDone;
    QByteArray FinalPath;                    // Done: full path of the file in the target (the real folder
                                             // written into, even when it was renamed during the job)
    int Error = 0;                           // Failed: errno
    tFileOpStep Step = tFileOpStep::None;    // Failed: where
    QString Reason;                          // Failed: the system's text for Error, or the engine's for Step
    tFileStamp Published;                    // Done: the file at FinalPath as the job left it (not followed
                                             // if it is a link); unknown when it could not be read back;
                                             // inode 0 on FUSE targets, whose numbers and devices do not last
};

struct tFileOpResult {
    tFileOpKind Operation = tFileOpKind::Copy;
    std::vector<tFileOpOutcome> Files; // one per source, in list order
    bool Aborted = false;              // the user cancelled (cancel() or a Cancel answer)
    bool Refused = false;              // the request's Check refused the job
    int count(tFileOpStatus s) const;
};

// A per-file error handed to the decision handler.
struct tFileOpError {
    int Index = -1;       // into the request's Sources
    QByteArray Source;
    int Error = 0;        // errno
    tFileOpStep Step = tFileOpStep::None;
    QString Reason;       // the system's text for Error
    int BatchFiles = 1;   // > 1: a failed sync of a batch; the answer applies to all its files
};

enum class tFileOpDecision { Retry, Skip, SkipAll, Cancel };

enum class tFileOpPhase { Scanning, Working, Syncing, Verifying, Finished };

struct tFileOpProgress {
    tFileOpPhase Phase = tFileOpPhase::Scanning;
    int CurrentIndex = -1;       // the file being worked on
    QByteArray CurrentFile;      // its source path
    int FilesDone = 0;           // files finished (done or failed)
    int FilesTotal = 0;
    qint64 BytesDone = 0;
    qint64 BytesTotal = 0;
};

class tPauseGate;

// One copy or move job. Create it with the request, set the handlers, then
// start() it on its own worker thread (the window) or run() it on the calling
// thread (tests, command-line drivers).
class FileOperationJob : public QObject {
    Q_OBJECT
public:
    using DecisionHandler = std::function<tFileOpDecision(const tFileOpError &)>;
    using ProgressHandler = std::function<void(const tFileOpProgress &)>;

    explicit FileOperationJob(tFileOpRequest request, QObject *parent = nullptr);
    ~FileOperationJob() override; // cancels a running job and waits for it

    // Asked on the worker thread for each failed file; its answer is awaited.
    // A window answers through a blocking queued call into its own thread.
    // Without a handler every failed file is skipped.
    void setDecisionHandler(DecisionHandler handler);
    // Called on the worker thread at most every ~150 ms and once at the end.
    void setProgressHandler(ProgressHandler handler);

    void start();            // runs the job on a worker thread; finished() follows
    tFileOpResult run();     // runs the job on this thread and hands over its result (result() is then empty)
    void cancel();           // any thread; the job stops at the next block of data
    void pause();            // any thread; the copies stop at the next block until resume() or cancel()
    void resume();
    bool isPaused() const;
    bool isRunning() const { return Running.load(); }
    void wait();             // until a started job has ended
    tFileOpResult result() const; // complete once finished() was emitted
    tFileOpResult takeResult();   // the same, moved out of the job

    const tFileOpRequest &request() const { return Request; }

signals:
    void finished();                                        // from the worker thread

private:
    void execute();

    tFileOpRequest Request;
    DecisionHandler Decide;
    ProgressHandler Progress;
    std::atomic<bool> Cancelled{false};
    std::shared_ptr<tPauseGate> Gate; // held by the job, waited on by its threads
    std::atomic<bool> Running{false};
    std::thread Worker;
    mutable std::mutex ResultLock;
    tFileOpResult Result;
};

// True when a and b name the same folder: the same device and inode of the
// real folders (so a symbolic-link alias is caught), or the same text apart
// from trailing slashes. Names are compared byte for byte: on this file
// system /x/A/ and /x/a/ are different folders.
bool SameDirectory(const QByteArray &a, const QByteArray &b);

// The name taken on the n-th collision (n >= 2): "stem (n).ext", the
// extension kept whole ("a.tar.gz" -> "a (2).tar.gz"), the stem shortened so
// that the result fits in 255 bytes. n == 1 gives the name itself.
QByteArray CollisionName(const QByteArray &name, int n);
// The extension CollisionName keeps, with its dot(s); empty when none.
QByteArray NameExtension(const QByteArray &name);
