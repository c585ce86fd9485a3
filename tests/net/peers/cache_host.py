"""The content cache's tests: media fixtures, and the host program's cache
commands read back (DMC-OUT and DMC-CACHE lines)."""

import os
import shlex
import shutil
import tempfile
import unittest

from dmc_host import device_ups

SAMPLES = {"mp3": ["-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "libmp3lame"],
           "jpg": ["-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1"]}


def make_samples(ns, base):
    """base/sample.mp3 and base/sample.jpg, made by ffmpeg in the namespace."""
    for ext, args in SAMPLES.items():
        made = ns.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + args +
                      [os.path.join(base, "sample." + ext)], timeout=60)
        if made.returncode != 0:
            raise unittest.SkipTest("ffmpeg cannot make a sample: %s" % made.stderr[-300:])


def sample_dir(ns, prefix):
    """A new directory under /dev/shm (the scanners leave /tmp out) with the
    samples in it; the caller removes it."""
    base = tempfile.mkdtemp(prefix=prefix, dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    if "/tmp" in base:
        shutil.rmtree(base, ignore_errors=True)
        raise unittest.SkipTest("no media directory outside the scanner's filtered paths")
    try:
        make_samples(ns, base)
    except unittest.SkipTest:
        shutil.rmtree(base, ignore_errors=True)
        raise
    return base


def make_tree(ns, prefix, dirs, audio_per_dir, images_per_dir):
    """dirs folders d00, d01, ... of tiny mp3 and jpg copies (t_DD_NNN.mp3,
    p_DD_NNN.jpg) under /dev/shm; every third folder holds its files in an
    inner folder. (base, the folders' parent, [the folders])."""
    base = sample_dir(ns, prefix)
    root = os.path.join(base, "share")
    folders = []
    for d in range(dirs):
        folders.append(os.path.join(root, "d%02d" % d))
        inner = os.path.join(folders[-1], "inner") if d % 3 == 0 else folders[-1]
        os.makedirs(inner)
        for i in range(audio_per_dir):
            shutil.copy(os.path.join(base, "sample.mp3"), os.path.join(inner, "t_%02d_%03d.mp3" % (d, i)))
        for i in range(images_per_dir):
            shutil.copy(os.path.join(base, "sample.jpg"), os.path.join(inner, "p_%02d_%03d.jpg" % (d, i)))
    for dirpath, _dirs, _files in os.walk(base):
        os.chmod(dirpath, 0o755)
    return base, root, folders


def cache_read(host, line):
    """(result code, count, total, [the DMC-CACHE lines' words]) of one cache
    read command."""
    mark = host.mark()
    code = host.command(line)
    lines = host.lines[mark:]
    head = next((l for l in lines if l.startswith("DMC-OUT ")), None)
    if code != 0 or head is None:
        return code, 0, 0, []
    count, total = (int(w) for w in head.split()[2:4])
    return code, count, total, [shlex.split(l) for l in lines if l.startswith("DMC-CACHE ")]


def cache_pages(host, command):
    """The DMC-CACHE lines of a paged cache read, page by page of 100:
    command is formatted with the start index."""
    rows, start = [], 0
    while True:
        code, count, total, page = cache_read(host, command % start)
        if code != 0:
            raise AssertionError("%s answered %d" % (command % start, code))
        rows += page
        start += count
        if count == 0 or start >= total:
            return rows


def cache_rows(host, dev_id, prefix, media_type):
    """{(media type, id, parent id, title)} of the server's items of that
    type whose title a keyword search for prefix finds."""
    rows = cache_pages(host, "cache-search %d %s 0 %%d 100 %d" % (dev_id, prefix, media_type))
    return {(int(w[1]), w[2], w[3], w[4]) for w in rows if int(w[5]) == dev_id}


def cache_children(host, dev_id, parent):
    """Child ids of the container from the cache API."""
    return {w[2] for w in cache_pages(host, "cache-children %d %s %%d 100" % (dev_id, shlex.quote(parent).replace("%", "%%")))}


def cache_status(host, dev_id, word="status"):
    """The word of "cache-status ID" (or "cache-action ID"), or None."""
    mark = host.mark()
    if host.command("cache-%s %d" % (word, dev_id)) != 0:
        return None
    line = next(l for l in host.lines[mark:] if l.startswith("DMC-OUT cache-%s " % word))
    return int(line.split()[2])


def ids_by_name(host):
    return {name: dev_id for _, dev_id, name, _, _ in device_ups(host)}
