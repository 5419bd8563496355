#include "platform/app/app_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/app/log.h"

// Declared by hand because POSIX leaves this to the program; startOpener() passes it on so the
// child gets this process's environment.
extern char** environ;

namespace velmar {
namespace {

// Text safe to put in a log line: control characters, backslashes and bytes above
// 0x7e become \xNN, and very long text is cut.
std::string printable(std::string_view text) {
    // Counts input bytes, not output: 200 escaped bytes grow to 800 characters, plus the dots.
    constexpr std::size_t kMax = 200;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a \x in the result always comes from an escape and
        // never from the text itself. The byte 0x1b, for example, gives digits 1 and 11 and is
        // written as \x1b.
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            static const char* const kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// ASCII letters only, so the result does not depend on the locale and negative char values pass
// through unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Why a URL is refused, or empty if it is fine.
std::string refusal(std::string_view url) {
    if (url.empty()) return "empty URL";
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    const std::string_view scheme = url.substr(0, colon);
    static constexpr std::string_view kAllowed[] = {"https", "market"};
    bool allowed = false;
    for (std::string_view s : kAllowed) allowed = allowed || equalsIgnoringCase(scheme, s);
    if (!allowed) return "scheme '" + printable(scheme) + "' is not https or market";
    if (colon + 1 == url.size()) return "nothing after the scheme";
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return "space or control character in URL";
        if (c > 0x7f) return "character outside ASCII in URL (percent-encode it)";
    }
    return {};
}

// Characters a URL carries as they are: RFC 3986's unreserved ones and its reserved ones
// less those a shell acts on ($ & ' ( ) * ; ! and the quotes and pipes outside the
// reserved set). The opener, xdg-open, is a shell script: nothing it is handed may start
// a command substitution or end a quoted word, however it passes the URL on.
bool carriedAsIs(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view kMarks = "-._~:/?#[]@+,=";
    return kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Starts `program url` without a shell, with stdin and stdout on /dev/null (stdout
// may carry the JSON trace), and reaps it from a detached thread so no zombie is
// left and the caller does not wait.
void startOpener(const std::string& program, const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these opens before the program starts. Stderr is not redirected, so the
    // opener's own error messages still show.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    // The argument array takes pointers to non-const char, so both strings are copied into
    // writable buffers with their own terminators.
    std::vector<char> programArg(program.begin(), program.end());
    programArg.push_back('\0');
    std::vector<char> urlArg(url.begin(), url.end());
    urlArg.push_back('\0');
    char* argv[] = {programArg.data(), urlArg.data(), nullptr};

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // The spawn call returns its error number rather than setting errno, so rc is what
        // strerror() needs.
        log::error("open url: could not start " + printable(program) + ": " + std::strerror(rc));
        return;
    }
    // The pid is captured by value because this function returns while the thread is still
    // waiting.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so only EINTR repeats it; any
        // other failure ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

AppServices::AppServices() : quality_(QualitySettings::builtIn()) {
    qualityLevel_ = quality_.count() - 1;  // the best level until told otherwise
}

void AppServices::setQualityTable(QualitySettings table) {
    quality_ = std::move(table);
    // An empty table would make count() - 1 below come out as -1, so it is replaced before any
    // clamping.
    if (quality_.count() == 0) {
        log::warn("quality table is empty; using the built-in levels");
        quality_ = QualitySettings::builtIn();
    }
    // The index is what carries over, not the level's name: index 1 stays 1 in a longer table,
    // whatever level is there, and becomes 0 in a table of one.
    if (qualityLevel_ >= quality_.count()) qualityLevel_ = quality_.count() - 1;
    if (qualityLevel_ < 0) qualityLevel_ = 0;
}

const QualityLevel& AppServices::currentQuality() const {
    return *quality_.level(qualityLevel_);
}

int AppServices::setQualityLevel(int level) {
    // The table always has a level, so last is at least 0. With two levels, 5 is applied as 1 and
    // -3 as 0.
    const int last = quality_.count() - 1;
    int applied = level;
    if (level < 0) applied = 0;
    if (level > last) applied = last;
    if (applied != level) {
        log::warn("quality level " + std::to_string(level) + " is outside 0.." +
                  std::to_string(last) + "; using " + std::to_string(applied));
    }
    qualityLevel_ = applied;
    return applied;
}

bool AppServices::setQualityLevelByName(std::string_view name) {
    // The match is exact, including letter case, so "high" does not find "High".
    const int index = quality_.indexOf(name);
    if (index < 0) {
        log::warn("no quality level named '" + printable(name) + "'; keeping " +
                  currentQuality().name);
        return false;
    }
    qualityLevel_ = index;
    return true;
}

bool AppServices::setTargetFrameRate(int framesPerSecond) {
    // -1 equals the platform default and passes both tests; 0 needs its own test because it is
    // greater than -1.
    if (framesPerSecond == 0 || framesPerSecond < kPlatformDefaultFrameRate) {
        log::warn("target frame rate " + std::to_string(framesPerSecond) +
                  " refused (above 0, or -1 for the platform default)");
        return false;
    }
    targetFrameRate_ = framesPerSecond;
    return true;
}

bool AppServices::setVSyncCount(int count) {
    if (count < 0 || count > 4) {
        log::warn("vertical-sync count " + std::to_string(count) + " refused (0 to 4)");
        return false;
    }
    vSyncCount_ = count;
    return true;
}

bool AppServices::setResolution(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) {
        log::warn("screen resolution " + std::to_string(width) + "x" + std::to_string(height) +
                  " refused (both above 0)");
        return false;
    }
    resolution_ = ScreenResolution{width, height, fullscreen};
    return true;
}

bool AppServices::setSleepTimeout(int seconds) {
    if (seconds < kSleepSystemSetting) {
        log::warn("sleep timeout " + std::to_string(seconds) +
                  " refused (seconds, -1 never sleep, -2 system setting)");
        return false;
    }
    sleepTimeout_ = seconds;
    return true;
}

int AppServices::osSystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying so the byte count fits where long has 32 bits. 4194304 pages of
    // 4096 bytes give 16384 MB.
    const long long mb = static_cast<long long>(pages) * pageSize / (1024LL * 1024LL);
    return mb > 2147483647LL ? 2147483647 : static_cast<int>(mb);
}

int AppServices::systemMemoryMB() const {
    if (memoryOverrideMB_) return *memoryOverrideMB_;
    return osSystemMemoryMB();
}

bool AppServices::setSystemMemoryOverride(int mb) {
    // A refused value leaves an earlier override in force.
    if (mb <= 0) {
        log::warn("system memory override " + std::to_string(mb) + " MB refused (above 0)");
        return false;
    }
    memoryOverrideMB_ = mb;
    return true;
}

bool AppServices::isAllowedURL(std::string_view url) {
    return refusal(url).empty();
}

std::string AppServices::openableForm(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // A '%' that starts an escape is one already; any other is a literal percent.
        bool escape =
            c == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
        if (carriedAsIs(c) || escape) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string AppServices::desktopAddress(std::string_view url) {
    constexpr std::string_view kScheme = "market:";
    if (url.size() <= kStoreAppPage.size() || !equalsIgnoringCase(url.substr(0, kScheme.size()), kScheme) ||
        url.substr(kScheme.size(), kStoreAppPage.size() - kScheme.size()) != kStoreAppPage.substr(kScheme.size())) {
        return std::string(url);
    }
    return std::string(kStoreWebPage) + std::string(url.substr(kStoreAppPage.size()));
}

bool AppServices::openURL(std::string_view url) {
    const std::string why = refusal(url);
    if (!why.empty()) {
        log::warn("open url refused (" + why + "): " + printable(url));
        return false;
    }
    const std::string given = openableForm(url);
    const std::string openable = openableForm(desktopAddress(url));
    log::info("open url: " + given + (openable == given ? "" : " as " + openable));
    if (!headless_) startOpener(opener_, openable);
    return true;
}

void AppServices::quit() {
    // Repeated calls are harmless, and only the first one logs.
    if (!quitRequested_) log::info("quit requested");
    quitRequested_ = true;
}

AppServices& services() {
    static AppServices instance;
    return instance;
}

void resetServices() {
    // Assigns into the existing instance, so references from services() stay valid. Headless mode,
    // the opener and a pending quit request are reset along with the settings.
    services() = AppServices();
}

}  // namespace velmar
