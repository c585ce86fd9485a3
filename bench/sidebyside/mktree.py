"""Generates the benchmark's media library: a realistic folder layout of
small, probe-able media files, made from three ffmpeg encodes and cheap
copies, plus one large transport stream.

    Music/Artist NNN/Album NN - Title/NN Track.mp3   (own ID3v2 tags each)
    Photos/YYYY/YYYY-MM Event/IMG_NNNNN.jpg
    Videos/YYYY/Clip NNNN.mp4
    Movies/Big Movie.ts                               (the large file)

or, with make_one_folder, every file a tagged MP3 in one folder:

    Music/One Folder/NNNNNN Track.mp3                 (own ID3v2 tags each)
    Movies/Big Movie.ts
"""

import os
import struct
import subprocess

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]

GENRES = ["Rock", "Jazz", "Pop", "Classical", "Electronic", "Folk", "Blues", "Hip-Hop"]


def _encode(args, out):
    subprocess.run(FFMPEG + args + [out], check=True, timeout=300)
    with open(out, "rb") as f:
        return f.read()


def _seeds(work):
    """The three small encodes: untagged MP3 frames, a JPEG, a tagged MP4."""
    os.makedirs(work, exist_ok=True)
    mp3 = _encode(["-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "libmp3lame", "-b:a", "64k",
                   "-map_metadata", "-1", "-id3v2_version", "0", "-write_id3v1", "0", "-write_xing", "0"],
                  os.path.join(work, "seed.mp3"))
    jpg = _encode(["-f", "lavfi", "-i", "testsrc2=size=640x480", "-frames:v", "1", "-q:v", "5"],
                  os.path.join(work, "seed.jpg"))
    mp4 = _encode(["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15:duration=2", "-f", "lavfi", "-i",
                   "sine=frequency=330:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                   "yuv420p", "-c:a", "aac", "-b:a", "48k", "-shortest", "-metadata", "title=Clip",
                   "-movflags", "+faststart"], os.path.join(work, "seed.mp4"))
    return mp3, jpg, mp4


def _id3_frame(frame_id, text):
    body = b"\x03" + text.encode("utf-8")  # encoding 3: UTF-8
    return frame_id.encode() + struct.pack(">I", len(body)) + b"\x00\x00" + body


def _syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2_tag(title, artist, album, genre, track):
    """An ID3v2.4 tag with UTF-8 text frames (what the copies differ by)."""
    frames = b"".join(_id3_frame(k, v) for k, v in
                      (("TIT2", title), ("TPE1", artist), ("TALB", album), ("TCON", genre),
                       ("TRCK", str(track))))
    return b"ID3\x04\x00\x00" + _syncsafe(len(frames)) + frames


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_big_ts(path, size, work):
    """A transport stream of about size bytes: a short real encode written
    over and over (TS packets are self-contained; both servers probe the
    start)."""
    seed = _encode(["-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=8", "-f", "lavfi", "-i",
                    "sine=frequency=220:duration=8", "-c:v", "mpeg2video", "-b:v", "16M", "-c:a", "mp2",
                    "-f", "mpegts"], os.path.join(work, "seed.ts"))
    seed = seed[:len(seed) - len(seed) % 188]
    written = 0
    with open(path, "wb") as f:
        while written < size:
            chunk = seed[:min(len(seed), size - written)]
            f.write(chunk)
            written += len(chunk)
    return written


def make_tree(root, files=10000, big_size=1 << 30, work=None):
    """Writes the library under root; returns a summary dict."""
    work = work or os.path.join(root, ".seeds")
    mp3, jpg, mp4 = _seeds(work)
    music = files * 6 // 10
    photos = files * 35 // 100
    videos = files - music - photos - 1  # the big file counts as one
    counts = {"music": 0, "photos": 0, "videos": 0}

    # 10 tracks an album, 6 albums an artist.
    for n in range(music):
        artist, album, track = n // 60, (n // 10) % 6, n % 10 + 1
        artist_name = "Artist %03d" % artist
        album_name = "Album %02d - %s Sessions" % (album + 1, GENRES[(artist + album) % len(GENRES)])
        folder = os.path.join(root, "Music", artist_name, album_name)
        if track == 1:
            os.makedirs(folder, exist_ok=True)
        title = "Track %02d of %s" % (track, album_name)
        tag = id3v2_tag(title, artist_name, album_name, GENRES[artist % len(GENRES)], track)
        _write(os.path.join(folder, "%02d %s.mp3" % (track, title)), tag + mp3)
        counts["music"] += 1

    # Photos by year and event, 35 an event.
    for n in range(photos):
        event = n // 35
        year = 2010 + event % 12
        folder = os.path.join(root, "Photos", str(year), "%d-%02d Event %03d" % (year, event % 12 + 1, event))
        if n % 35 == 0:
            os.makedirs(folder, exist_ok=True)
        _write(os.path.join(folder, "IMG_%05d.jpg" % n), jpg)
        counts["photos"] += 1

    for n in range(videos):
        folder = os.path.join(root, "Videos", str(2012 + n % 10))
        os.makedirs(folder, exist_ok=True)
        _write(os.path.join(folder, "Clip %04d.mp4" % n), mp4)
        counts["videos"] += 1

    os.makedirs(os.path.join(root, "Movies"), exist_ok=True)
    big = os.path.join(root, "Movies", "Big Movie.ts")
    big_bytes = make_big_ts(big, big_size, work)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    counts["big"] = 1
    return {"counts": counts, "files": sum(counts.values()), "big_path": big, "big_size": big_bytes}


def make_one_folder(root, files=50000, big_size=1 << 26, work=None):
    """files - 1 tagged MP3s in one folder (10 tracks an album, 6 albums an
    artist, as in make_tree) and the large file; returns a summary dict."""
    work = work or os.path.join(root, ".seeds")
    mp3, _, _ = _seeds(work)
    folder = os.path.join(root, "Music", "One Folder")
    os.makedirs(folder, exist_ok=True)
    music = files - 1
    for n in range(music):
        artist, album, track = n // 60, n // 10, n % 10 + 1
        artist_name = "Artist %04d" % artist
        album_name = "Album %05d - %s Sessions" % (album, GENRES[album % len(GENRES)])
        title = "Track %02d of %s" % (track, album_name)
        tag = id3v2_tag(title, artist_name, album_name, GENRES[artist % len(GENRES)], track)
        _write(os.path.join(folder, "%06d %s.mp3" % (n, title)), tag + mp3)
    os.makedirs(os.path.join(root, "Movies"), exist_ok=True)
    big = os.path.join(root, "Movies", "Big Movie.ts")
    big_bytes = make_big_ts(big, big_size, work)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
    counts = {"music": music, "photos": 0, "videos": 0, "big": 1}
    return {"counts": counts, "files": files, "big_path": big, "big_size": big_bytes}


if __name__ == "__main__":
    import sys
    import time
    start = time.monotonic()
    print(make_tree(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10000), time.monotonic() - start)
