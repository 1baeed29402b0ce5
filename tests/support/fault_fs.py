#!/usr/bin/python3
"""A pass-through FUSE file system that misbehaves as failing storage does.

    fault_fs.py ROOT MOUNTPOINT [--drop-writes] [--coarse-times]

It shows the files of ROOT at MOUNTPOINT and runs in the foreground until it
is unmounted (fusermount -u MOUNTPOINT).

--drop-writes   every write reports success and keeps nothing (a failing USB
                stick); the kernel's page cache is bypassed (direct_io), so a
                read shows what the storage holds
--coarse-times  modification times are kept and shown to 2 seconds, as FAT
                keeps them
"""

import errno
import os
import sys

from fusepy import FUSE, FuseOSError, Operations


class FaultFs(Operations):
    def __init__(self, root, drop_writes, coarse_times):
        self.root = root
        self.drop_writes = drop_writes
        self.coarse_times = coarse_times

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _coarse(self, seconds):
        return float(int(seconds) // 2 * 2) if self.coarse_times else seconds

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        status = os.lstat(self._path(path))
        attributes = {key: getattr(status, key) for key in (
            "st_mode", "st_nlink", "st_uid", "st_gid", "st_size", "st_atime", "st_ctime")}
        attributes["st_mtime"] = self._coarse(status.st_mtime)
        return attributes

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def unlink(self, path):
        os.unlink(self._path(path))

    def symlink(self, name, target):
        os.symlink(target, self._path(name))

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def link(self, target, name):
        os.link(self._path(name), self._path(target))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        if times is not None:
            times = (times[0], self._coarse(times[1]))
        os.utime(self._path(path), times)

    def statfs(self, path):
        status = os.statvfs(self._path(path))
        return {key: getattr(status, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, size)

    def write(self, path, data, offset, fh):
        if self.drop_writes:
            return len(data)
        os.lseek(fh, offset, os.SEEK_SET)
        written = os.write(fh, data)
        if self.coarse_times:
            status = os.fstat(fh)
            os.utime(fh, (status.st_atime, self._coarse(status.st_mtime)))
        return written

    def truncate(self, path, length, fh=None):
        with open(self._path(path), "r+b") as file:
            file.truncate(length)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)

    def fsync(self, path, datasync, fh):
        if not self.drop_writes:
            os.fsync(fh)
        return 0


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    if len(arguments) != 2 or any(o not in ("--drop-writes", "--coarse-times") for o in options):
        sys.stderr.write(__doc__)
        return 2
    root, mountpoint = arguments
    FUSE(FaultFs(os.path.realpath(root), "--drop-writes" in options, "--coarse-times" in options),
         mountpoint, foreground=True, nothreads=True, allow_other=os.geteuid() == 0, direct_io=True,
         default_permissions=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
