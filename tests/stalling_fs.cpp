// SPDX-License-Identifier: BSD-3-Clause
// A FUSE file system for the tests: it shows a folder of the real file system, read-only, and
// stops answering on demand, as a network share does when its server goes away.
//
//   fsv_stalling_fs <folder> <mount point>
//
// It prints "ready" once mounted, or "error: <reason>" and exits. It then reads commands on
// its standard input, and answers each with a line: "stall" (every request from then on waits),
// "stall <ms>" (the same, answered by itself after so many milliseconds unless told otherwise
// meanwhile), "answer" (the waiting requests and all later ones are answered), "count" (the
// number of folders opened so far). At the end of its input it answers everything, unmounts and exits.

#define FUSE_USE_VERSION 312

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string backing;
std::mutex mutex;
std::condition_variable answered;
bool stalled = false;
unsigned long stalls = 0; // counts every change, so that a timed stall ends only itself
unsigned long foldersOpened = 0;

void waitUntilAnswered()
{
    std::unique_lock<std::mutex> lock(mutex);
    answered.wait(lock, [] { return !stalled; });
}

std::string real(const char *path)
{
    return backing + path;
}

void *init(fuse_conn_info *, fuse_config *config)
{
    // Nothing is cached: every look at the file system reaches it, stalled or not.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

int getattr(const char *path, struct stat *status, fuse_file_info *)
{
    waitUntilAnswered();
    return ::lstat(real(path).c_str(), status) == 0 ? 0 : -errno;
}

int readlink(const char *path, char *buffer, size_t size)
{
    waitUntilAnswered();
    const ssize_t length = ::readlink(real(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int opendir(const char *path, fuse_file_info *file)
{
    waitUntilAnswered();
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    file->fh = reinterpret_cast<uintptr_t>(dir);
    const std::lock_guard<std::mutex> lock(mutex);
    ++foldersOpened;
    return 0;
}

int readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *file, fuse_readdir_flags)
{
    waitUntilAnswered();
    DIR *dir = reinterpret_cast<DIR *>(file->fh);
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat status = {};
        status.st_ino = entry->d_ino;
        status.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &status, 0, fuse_fill_dir_flags(0)))
            break;
    }
    return 0;
}

int releasedir(const char *, fuse_file_info *file)
{
    ::closedir(reinterpret_cast<DIR *>(file->fh));
    return 0;
}

void setStalled(bool stall)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stalled = stall;
        ++stalls;
    }
    answered.notify_all();
}

// Answers after ms, unless the stall was changed meanwhile.
void answerAfter(long ms)
{
    unsigned long stall;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stall = stalls;
    }
    std::thread([stall, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stalls != stall)
                return;
            stalled = false;
            ++stalls;
        }
        answered.notify_all();
    }).detach();
}

// Reads the commands; at their end, answers everything and stops the file system's loop.
void control(fuse *fs)
{
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "stall") {
            setStalled(true);
            std::cout << "ok" << std::endl;
        } else if (command.rfind("stall ", 0) == 0) {
            setStalled(true);
            answerAfter(std::stol(command.substr(6)));
            std::cout << "ok" << std::endl;
        } else if (command == "answer") {
            setStalled(false);
            std::cout << "ok" << std::endl;
        } else if (command == "count") {
            const std::lock_guard<std::mutex> lock(mutex);
            std::cout << foldersOpened << std::endl;
        } else {
            std::cout << "error: unknown command " << command << std::endl;
        }
    }
    setStalled(false);
    fuse_exit(fs);
    // Unmounting ends the loop's reads of the kernel's requests.
    fuse_unmount(fs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::cout << "error: usage: fsv_stalling_fs <folder> <mount point>" << std::endl;
        return 2;
    }
    backing = argv[1];
    const std::string mountPoint = argv[2];

    fuse_operations operations = {};
    operations.init = init;
    operations.getattr = getattr;
    operations.readlink = readlink;
    operations.opendir = opendir;
    operations.readdir = readdir;
    operations.releasedir = releasedir;

    char program[] = "fsv_stalling_fs";
    char *fuseArgv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, fuseArgv);
    fuse *fs = fuse_new(&args, &operations, sizeof(operations), nullptr);
    fuse_opt_free_args(&args);
    if (!fs) {
        std::cout << "error: fuse_new failed" << std::endl;
        return 1;
    }
    if (fuse_mount(fs, mountPoint.c_str()) != 0) {
        std::cout << "error: cannot mount on " << mountPoint << " (is /dev/fuse there, and may this user mount?)" << std::endl;
        fuse_destroy(fs);
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::thread controller(control, fs);
    // Requests that wait while stalled hold a thread each.
    fuse_loop_config *config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 256);
    const int loop = fuse_loop_mt(fs, config);
    fuse_loop_cfg_destroy(config);
    controller.join();
    fuse_destroy(fs);
    return loop == 0 ? 0 : 1;
}
