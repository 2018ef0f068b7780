#include "fileops/CopyMetadata.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char AccessAclName[] = "system.posix_acl_access";

// The owning group's real rights under an ACL: its entry limited by the mask.
// The group bits of st_mode show the mask, which also covers named users and
// groups; without the ACL those bits would hand the owning group their rights.
mode_t groupBitsUnderAcl(acl_t acl, mode_t fallback)
{
    int groupObj = -1, mask = 7;
    acl_entry_t e;
    for (int id = ACL_FIRST_ENTRY; acl_get_entry(acl, id, &e) == 1; id = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t ps;
        if (acl_get_tag_type(e, &tag) != 0 || acl_get_permset(e, &ps) != 0)
            continue;
        const int bits = (acl_get_perm(ps, ACL_READ) == 1 ? 4 : 0) | (acl_get_perm(ps, ACL_WRITE) == 1 ? 2 : 0)
            | (acl_get_perm(ps, ACL_EXECUTE) == 1 ? 1 : 0);
        if (tag == ACL_GROUP_OBJ)
            groupObj = bits;
        else if (tag == ACL_MASK)
            mask = bits;
    }
    return groupObj < 0 ? fallback : mode_t((groupObj & mask) << 3);
}

// Which extended attributes the source has at all: most files have none, and
// one call tells so.
bool listNames(int fd, bool &hasAcl, bool &hasOther)
{
    hasAcl = hasOther = false;
    char small[512];
    ssize_t len = ::flistxattr(fd, small, sizeof small);
    std::unique_ptr<char[]> big;
    const char *names = small;
    if (len < 0 && errno == ERANGE) {
        const ssize_t want = ::flistxattr(fd, nullptr, 0);
        if (want <= 0)
            return false;
        big.reset(new char[size_t(want)]);
        len = ::flistxattr(fd, big.get(), size_t(want));
        names = big.get();
    }
    if (len <= 0)
        return false;
    for (const char *p = names; p < names + len; p += std::strlen(p) + 1) {
        if (std::strcmp(p, AccessAclName) == 0)
            hasAcl = true;
        else
            hasOther = true;
    }
    return true;
}

// The attributes libattr copies: everything but the ACLs (copied on their
// own) and what the system's xattr.conf says to skip.
int copyThisAttribute(const char *name, struct error_context *ctx)
{
    return attr_copy_check_permissions(name, ctx);
}

} // namespace

bool CopyFileMetadata(int in, int out, const struct stat &st, const tNewFile &made)
{
    mode_t mode = st.st_mode & 07777;
    // Owner first: a change of owner clears set-ID bits, and the mode below
    // must be the last word on them.
    if ((st.st_uid != made.uid || st.st_gid != made.gid) && ::fchown(out, st.st_uid, st.st_gid) != 0) {
        if (st.st_uid != made.uid)
            mode &= ~mode_t(S_ISUID);
        if (st.st_gid != made.gid && ::fchown(out, uid_t(-1), st.st_gid) != 0)
            mode &= ~mode_t(S_ISGID);
    }
    bool hasAcl = false, hasOther = false;
    listNames(in, hasAcl, hasOther);
    acl_t acl = hasAcl ? acl_get_fd(in) : nullptr;
    if (acl)
        mode = (mode & ~mode_t(S_IRWXG)) | groupBitsUnderAcl(acl, mode & S_IRWXG);
    if (acl || mode != made.mode)
        (void)::fchmod(out, mode);
    if (acl) {
        // Setting the ACL also sets the group bits to its mask, as on the source.
        (void)acl_set_fd(out, acl);
        acl_free(acl);
    }
    if (hasOther)
        (void)attr_copy_fd(nullptr, in, nullptr, out, copyThisAttribute, nullptr);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::futimens(out, times) == 0;
}

void CopySymlinkMetadata(int dirFd, const char *name, const struct stat &st)
{
    (void)::fchownat(dirFd, name, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
}
