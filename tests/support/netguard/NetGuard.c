// The suite's network guard, loaded into every test process and every process a test starts
// (LD_PRELOAD, inherited through the environment): it keeps the process on loopback, so that no test
// waits on a name server or a network the machine may not have.
//
// Name look-ups (getaddrinfo, gethostbyname and its kin, getnameinfo):
//   - a numeric address passes, as the system's resolver reads it without a look-up;
//   - "localhost" and names ending ".localhost" are answered here with loopback;
//   - names listed in COMIC_TEST_HOSTS ("name=address name=address", the resolver a test controls)
//     are answered here with their address;
//   - names ending ".invalid", which never name a host, are not found, at once;
//   - any other name is refused at once (EAI_NONAME, HOST_NOT_FOUND) and recorded.
// Connections (connect, and datagrams sent to an address): a local socket, netlink and loopback
// (127.0.0.0/8, ::1, ::ffff:127.0.0.0/104) pass; anything else is refused (ENETUNREACH) and recorded.
//
// A record is one line on standard error and, when COMIC_NET_GUARD_LOG names a file, the same line
// appended to it (one write, so lines of processes running at once don't mix): the suite fails when
// the file holds any. COMIC_NET_GUARD=off lets everything through unrecorded (to show what a test
// would meet without the guard).
//
// Plain C without the sanitizers: it loads into any process, instrumented or not, and keeps no
// state but the real functions' addresses, so any thread may call it.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

// A process's test may ask whether the guard is in it.
__attribute__((visibility("default"))) const char comic_net_guard[] = "comic-net-guard";

// The next definition of `name` after this library (the C library's), looked up once; concurrent
// first calls look it up twice and store the same address.
#define REAL(type, name)                                                     \
    static type real_##name(void) {                                          \
        static type address;                                                 \
        type found = __atomic_load_n(&address, __ATOMIC_ACQUIRE);            \
        if (!found) {                                                        \
            found = (type)dlsym(RTLD_NEXT, #name);                           \
            __atomic_store_n(&address, found, __ATOMIC_RELEASE);             \
        }                                                                    \
        return found;                                                        \
    }

typedef int (*getaddrinfo_fn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
typedef struct hostent* (*gethostbyname_fn)(const char*);
typedef struct hostent* (*gethostbyname2_fn)(const char*, int);
typedef int (*gethostbyname_r_fn)(const char*, struct hostent*, char*, size_t, struct hostent**, int*);
typedef int (*gethostbyname2_r_fn)(const char*, int, struct hostent*, char*, size_t, struct hostent**, int*);
typedef int (*getnameinfo_fn)(const struct sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int);
typedef int (*connect_fn)(int, const struct sockaddr*, socklen_t);
typedef ssize_t (*sendto_fn)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
typedef ssize_t (*sendmsg_fn)(int, const struct msghdr*, int);

REAL(getaddrinfo_fn, getaddrinfo)
REAL(gethostbyname_fn, gethostbyname)
REAL(gethostbyname2_fn, gethostbyname2)
REAL(gethostbyname_r_fn, gethostbyname_r)
REAL(gethostbyname2_r_fn, gethostbyname2_r)
REAL(getnameinfo_fn, getnameinfo)
REAL(connect_fn, connect)
REAL(sendto_fn, sendto)
REAL(sendmsg_fn, sendmsg)

static bool guardOff(void) {
    const char* setting = getenv("COMIC_NET_GUARD");
    return setting && strcmp(setting, "off") == 0;
}

// One line, "comic-net-guard: process PID (PROGRAM) WHAT", to standard error and the log file.
__attribute__((format(printf, 1, 2))) static void record(const char* format, ...) {
    const int kept = errno;
    char line[1024];
    int length = snprintf(line, sizeof line, "comic-net-guard: process %d (%s) ", (int)getpid(),
                          program_invocation_short_name);
    if (length < 0) length = 0;
    va_list arguments;
    va_start(arguments, format);
    const int more = vsnprintf(line + length, sizeof line - (size_t)length, format, arguments);
    va_end(arguments);
    if (more > 0) length += more;
    if (length > (int)sizeof line - 2) length = (int)sizeof line - 2;
    line[length++] = '\n';
    if (write(STDERR_FILENO, line, (size_t)length) < 0) {
        // Standard error closed: the log file still has it.
    }
    const char* log = getenv("COMIC_NET_GUARD_LOG");
    if (log && *log) {
        const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, line, (size_t)length) != length) {
                static const char failed[] = "comic-net-guard: the record could not be written to COMIC_NET_GUARD_LOG\n";
                if (write(STDERR_FILENO, failed, sizeof failed - 1) < 0) {
                }
            }
            close(fd);
        }
    }
    errno = kept;
}

// `name` without one trailing dot equals `wanted`, letters in either case.
static bool sameName(const char* name, size_t length, const char* wanted, size_t wantedLength) {
    if (length > 0 && name[length - 1] == '.') --length;
    return length == wantedLength && strncasecmp(name, wanted, length) == 0;
}

// `name` is `domain` or ends with "." and `domain` (one trailing dot aside).
static bool inDomain(const char* name, const char* domain) {
    size_t length = strlen(name);
    const size_t domainLength = strlen(domain);
    if (sameName(name, length, domain, domainLength)) return true;
    if (length > 0 && name[length - 1] == '.') --length;
    return length > domainLength + 1 && name[length - domainLength - 1] == '.' &&
           strncasecmp(name + length - domainLength, domain, domainLength) == 0;
}

// The address COMIC_TEST_HOSTS gives `name`, copied into `address`; false when it names none.
static bool testHostAddress(const char* name, char* address, size_t size) {
    const char* hosts = getenv("COMIC_TEST_HOSTS");
    if (!hosts) return false;
    const size_t nameLength = strlen(name);
    const char* at = hosts;
    while (*at) {
        while (*at == ' ' || *at == '\t' || *at == '\n') ++at;
        const char* end = at;
        while (*end && *end != ' ' && *end != '\t' && *end != '\n') ++end;
        const char* equals = memchr(at, '=', (size_t)(end - at));
        if (equals && sameName(name, nameLength, at, (size_t)(equals - at))) {
            const size_t length = (size_t)(end - equals - 1);
            if (length == 0 || length >= size) return false;
            memcpy(address, equals + 1, length);
            address[length] = '\0';
            return true;
        }
        at = end;
    }
    return false;
}

// The system's resolver reads `name` as an address, without a look-up.
static bool isNumeric(const char* name) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_flags = AI_NUMERICHOST;
    struct addrinfo* found = NULL;
    if (real_getaddrinfo()(name, NULL, &hints, &found) != 0) return false;
    freeaddrinfo(found);
    return true;
}

// What a name stands for, without a look-up: the name itself when it is numeric, loopback of
// `family`, or the address COMIC_TEST_HOSTS gives it (copied into `buffer`); NULL for any other name.
static const char* answerFor(const char* name, int family, char* buffer, size_t size) {
    if (isNumeric(name)) return name;
    if (inDomain(name, "localhost")) return family == AF_INET6 ? "::1" : "127.0.0.1";
    return testHostAddress(name, buffer, size) ? buffer : NULL;
}

__attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                       const struct addrinfo* hints, struct addrinfo** result) {
    if (!node || guardOff()) return real_getaddrinfo()(node, service, hints, result);
    char buffer[INET6_ADDRSTRLEN + 64];
    const char* address = answerFor(node, hints ? hints->ai_family : AF_UNSPEC, buffer, sizeof buffer);
    if (!address) {
        if (!inDomain(node, "invalid")) record("looked up %s: refused", node);
        return EAI_NONAME;
    }
    struct addrinfo numeric;
    memset(&numeric, 0, sizeof numeric);
    numeric.ai_flags = AI_V4MAPPED | AI_ADDRCONFIG;  // what no hints stand for
    if (hints) numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    const int status = real_getaddrinfo()(address, service, &numeric, result);
    if (status == EAI_NONAME && !isNumeric(address)) record("COMIC_TEST_HOSTS gives %s as %s, which is no address", node, address);
    return status;
}

// The hostent forms: a name the guard answers is handed on as its address, which the C library reads
// without a look-up.
static const char* hostentAnswer(const char* name, int family, char* buffer, size_t size) {
    const char* address = answerFor(name, family, buffer, size);
    if (!address && !inDomain(name, "invalid")) record("looked up %s: refused", name);
    return address;
}

__attribute__((visibility("default"))) struct hostent* gethostbyname(const char* name) {
    if (!name || guardOff()) return real_gethostbyname()(name);
    char buffer[INET6_ADDRSTRLEN + 64];
    const char* address = hostentAnswer(name, AF_INET, buffer, sizeof buffer);
    if (!address) {
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return real_gethostbyname()(address);
}

__attribute__((visibility("default"))) struct hostent* gethostbyname2(const char* name, int family) {
    if (!name || guardOff()) return real_gethostbyname2()(name, family);
    char buffer[INET6_ADDRSTRLEN + 64];
    const char* address = hostentAnswer(name, family, buffer, sizeof buffer);
    if (!address) {
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return real_gethostbyname2()(address, family);
}

__attribute__((visibility("default"))) int gethostbyname_r(const char* name, struct hostent* entry, char* space,
                                                           size_t size, struct hostent** result, int* error) {
    if (!name || guardOff()) return real_gethostbyname_r()(name, entry, space, size, result, error);
    char buffer[INET6_ADDRSTRLEN + 64];
    const char* address = hostentAnswer(name, AF_INET, buffer, sizeof buffer);
    if (!address) {
        *result = NULL;
        *error = HOST_NOT_FOUND;
        return ENOENT;
    }
    return real_gethostbyname_r()(address, entry, space, size, result, error);
}

__attribute__((visibility("default"))) int gethostbyname2_r(const char* name, int family, struct hostent* entry,
                                                            char* space, size_t size, struct hostent** result,
                                                            int* error) {
    if (!name || guardOff()) return real_gethostbyname2_r()(name, family, entry, space, size, result, error);
    char buffer[INET6_ADDRSTRLEN + 64];
    const char* address = hostentAnswer(name, family, buffer, sizeof buffer);
    if (!address) {
        *result = NULL;
        *error = HOST_NOT_FOUND;
        return ENOENT;
    }
    return real_gethostbyname2_r()(address, family, entry, space, size, result, error);
}

static bool isLoopbackAddress(const struct sockaddr* address, socklen_t length) {
    if (address->sa_family == AF_INET && length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* v4 = (const struct sockaddr_in*)address;
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6 && length >= (socklen_t)sizeof(struct sockaddr_in6)) {
        const struct in6_addr* v6 = &((const struct sockaddr_in6*)address)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(v6) || (IN6_IS_ADDR_V4MAPPED(v6) && v6->s6_addr[12] == 127);
    }
    return false;
}

// An address a socket may reach: a local socket, netlink, loopback, or none (AF_UNSPEC dissolves a
// datagram socket's association).
static bool staysOnMachine(const struct sockaddr* address, socklen_t length) {
    if (!address || length < (socklen_t)sizeof(sa_family_t)) return true;
    switch (address->sa_family) {
        case AF_UNIX:
        case AF_NETLINK:
        case AF_UNSPEC:
            return true;
        default:
            return isLoopbackAddress(address, length);
    }
}

static void describe(const struct sockaddr* address, socklen_t length, char* text, size_t size) {
    char numeric[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET && length >= (socklen_t)sizeof(struct sockaddr_in)) {
        const struct sockaddr_in* v4 = (const struct sockaddr_in*)address;
        inet_ntop(AF_INET, &v4->sin_addr, numeric, sizeof numeric);
        snprintf(text, size, "%s port %d", numeric, ntohs(v4->sin_port));
    } else if (address->sa_family == AF_INET6 && length >= (socklen_t)sizeof(struct sockaddr_in6)) {
        const struct sockaddr_in6* v6 = (const struct sockaddr_in6*)address;
        inet_ntop(AF_INET6, &v6->sin6_addr, numeric, sizeof numeric);
        snprintf(text, size, "%s port %d", numeric, ntohs(v6->sin6_port));
    } else {
        snprintf(text, size, "an address of family %d", address->sa_family);
    }
}

// Records and refuses a send or connection to `address` beyond the machine; true when it may go.
static bool mayReach(const char* what, const struct sockaddr* address, socklen_t length) {
    if (staysOnMachine(address, length) || guardOff()) return true;
    char text[INET6_ADDRSTRLEN + 64];
    describe(address, length, text, sizeof text);
    record("%s %s: refused", what, text);
    errno = ENETUNREACH;
    return false;
}

__attribute__((visibility("default"))) int getnameinfo(const struct sockaddr* address, socklen_t length, char* host,
                                                       socklen_t hostLength, char* service, socklen_t serviceLength,
                                                       int flags) {
    const bool wantsName = host && hostLength > 0 && !(flags & NI_NUMERICHOST);
    if (!address || !wantsName || guardOff())
        return real_getnameinfo()(address, length, host, hostLength, service, serviceLength, flags);
    // A reverse look-up: the numeric form answers, as it does where the name server has no name.
    if (!isLoopbackAddress(address, length)) {
        char text[INET6_ADDRSTRLEN + 64];
        describe(address, length, text, sizeof text);
        record("looked up the name of %s: answered with its number", text);
        if (flags & NI_NAMEREQD) return EAI_NONAME;
    } else if (flags & NI_NAMEREQD) {
        if (hostLength < sizeof "localhost") return EAI_OVERFLOW;
        memcpy(host, "localhost", sizeof "localhost");
        return real_getnameinfo()(address, length, NULL, 0, service, serviceLength, flags);
    }
    return real_getnameinfo()(address, length, host, hostLength, service, serviceLength,
                              (flags | NI_NUMERICHOST) & ~NI_NAMEREQD);
}

__attribute__((visibility("default"))) int connect(int socket, const struct sockaddr* address, socklen_t length) {
    if (!mayReach("connected to", address, length)) return -1;
    return real_connect()(socket, address, length);
}

__attribute__((visibility("default"))) ssize_t sendto(int socket, const void* data, size_t size, int flags,
                                                      const struct sockaddr* address, socklen_t length) {
    if (!mayReach("sent to", address, length)) return -1;
    return real_sendto()(socket, data, size, flags, address, length);
}

__attribute__((visibility("default"))) ssize_t sendmsg(int socket, const struct msghdr* message, int flags) {
    if (message && !mayReach("sent to", (const struct sockaddr*)message->msg_name, message->msg_namelen)) return -1;
    return real_sendmsg()(socket, message, flags);
}
