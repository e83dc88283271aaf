// A shared library put in front of the C library (LD_PRELOAD) that makes one chosen file call
// fail: the nth call of write, fsync, fdatasync, fallocate, ftruncate or close on a descriptor
// whose path matches a pattern, and the `times` calls after it (0: every one from then on).
// Armed from a test through skerrin_fault_set (found with dlsym), or for a whole program run by
// SKERRIN_FAULT="call:nth:times:errno:pattern"; otherwise every call goes straight through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fnmatch.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char armed_call[32];
static char armed_pattern[4096];
static long armed_nth, armed_times, armed_code, seen, failed;
static int from_environment_read;

void skerrin_fault_set(const char* call, long nth, long times, long code, const char* pattern) {
    pthread_mutex_lock(&lock);
    snprintf(armed_call, sizeof armed_call, "%s", call ? call : "");
    snprintf(armed_pattern, sizeof armed_pattern, "%s", pattern ? pattern : "");
    armed_nth = nth;
    armed_times = times;
    armed_code = code;
    seen = failed = 0;
    from_environment_read = 1;
    pthread_mutex_unlock(&lock);
}

// How many calls failed since the fault was set.
long skerrin_fault_count(void) {
    pthread_mutex_lock(&lock);
    const long n = failed;
    pthread_mutex_unlock(&lock);
    return n;
}

static void read_environment(void) {
    if (from_environment_read) return;
    from_environment_read = 1;
    const char* setting = getenv("SKERRIN_FAULT");
    if (!setting) return;
    char call[32] = "";
    long nth = 0, times = 0, code = 0;
    int used = 0;
    if (sscanf(setting, "%31[^:]:%ld:%ld:%ld:%n", call, &nth, &times, &code, &used) == 4 &&
        used > 0) {
        snprintf(armed_call, sizeof armed_call, "%s", call);
        snprintf(armed_pattern, sizeof armed_pattern, "%s", setting + used);
        armed_nth = nth;
        armed_times = times;
        armed_code = code;
    }
}

// Whether this call on `fd` is to fail; sets errno when it is.
static int should_fail(const char* call, int fd) {
    pthread_mutex_lock(&lock);
    read_environment();
    int fail = 0;
    if (armed_call[0] && strcmp(armed_call, call) == 0) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = 0;
            if (fnmatch(armed_pattern, path, 0) == 0) {
                ++seen;
                fail = seen >= armed_nth && (armed_times == 0 || seen < armed_nth + armed_times);
                if (fail) ++failed;
            }
        }
    }
    pthread_mutex_unlock(&lock);
    if (fail) errno = (int)armed_code;
    return fail;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* data, size_t size) {
    if (should_fail("write", fd)) return -1;
    return REAL(write)(fd, data, size);
}

int fsync(int fd) {
    if (should_fail("fsync", fd)) return -1;
    return REAL(fsync)(fd);
}

int fdatasync(int fd) {
    if (should_fail("fdatasync", fd)) return -1;
    return REAL(fdatasync)(fd);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    if (should_fail("fallocate", fd)) return -1;
    return REAL(fallocate)(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    if (should_fail("fallocate", fd)) return -1;
    return REAL(fallocate64)(fd, mode, offset, length);
}

int ftruncate(int fd, off_t length) {
    if (should_fail("ftruncate", fd)) return -1;
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    if (should_fail("ftruncate", fd)) return -1;
    return REAL(ftruncate64)(fd, length);
}

int close(int fd) {
    if (should_fail("close", fd)) {
        // As Linux does on a failed close: the descriptor is gone all the same.
        const int code = errno;
        REAL(close)(fd);
        errno = code;
        return -1;
    }
    return REAL(close)(fd);
}
