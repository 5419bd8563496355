// AppServices: the application-wide settings and services every screen may use.
//
// Settings (quality level, frame rate, vertical sync, screen resolution, sleep
// timeout) are only recorded here; the window back end reads and applies them each
// frame, and the headless runner ignores them. Services: the system memory size,
// the application identifier, opening a URL in the desktop's browser or store, and
// asking the app to quit (the frame loop reads quitRequested(), commits the store and
// stops).
//
// One instance per process, reached through services(). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/app/quality_settings.h"

namespace velmar {

struct ScreenResolution {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    friend bool operator==(const ScreenResolution&, const ScreenResolution&) = default;
};

class AppServices {
  public:
    static constexpr int kPlatformDefaultFrameRate = -1;
    static constexpr int kSleepNever = -1;          // sleep timeout: keep the screen on
    static constexpr int kSleepSystemSetting = -2;  // sleep timeout: as the system says
    static constexpr std::string_view kDefaultIdentifier = "com.velmar.game";
    static constexpr std::string_view kDefaultOpener = "xdg-open";

    AppServices();

    // --- Quality: an index into qualityTable() (content/quality.json).
    const QualitySettings& qualityTable() const { return quality_; }
    // Replaces the table (the runner does so after loading the file); the current
    // level is kept if it still exists, else clamped into the new table.
    void setQualityTable(QualitySettings table);
    int qualityLevel() const { return qualityLevel_; }
    const QualityLevel& currentQuality() const;
    // An index outside the table is clamped to the nearest level, with a log line.
    // Returns the level now in force.
    int setQualityLevel(int level);
    // The level with that name ("Low", "High"); false with a log line if none.
    bool setQualityLevelByName(std::string_view name);

    // --- Frame pacing. -1 is the platform default rate; 0 or less than -1 is refused.
    int targetFrameRate() const { return targetFrameRate_; }
    bool setTargetFrameRate(int framesPerSecond);
    // Vertical blanks to wait per frame: 0 (off) to 4. Others are refused.
    int vSyncCount() const { return vSyncCount_; }
    bool setVSyncCount(int count);

    // --- Screen. Width and height must be above 0.
    const ScreenResolution& resolution() const { return resolution_; }
    bool setResolution(int width, int height, bool fullscreen);
    // Seconds of no input before the screen may dim, or kSleepNever / kSleepSystemSetting.
    int sleepTimeout() const { return sleepTimeout_; }
    bool setSleepTimeout(int seconds);

    // --- System memory in MB: the OS figure (physical pages times page size), or the
    // override given with --memory-mb. 0 if the OS could not tell.
    int systemMemoryMB() const;
    static int osSystemMemoryMB();
    // mb must be above 0 (else refused with a log line).
    bool setSystemMemoryOverride(int mb);
    void clearSystemMemoryOverride() { memoryOverrideMB_.reset(); }
    std::optional<int> systemMemoryOverride() const { return memoryOverrideMB_; }

    // --- Identity.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    // --- Opening links. Only https: and market: URLs are accepted, the two kinds the
    // game links to (scheme letters in any case, as URLs allow); the URL must have
    // something after the colon and only printable ASCII (no spaces, no control
    // characters; other text must be percent-encoded). Refused URLs get a warning line.
    // An accepted URL is opened in its openable form: every character outside those a
    // URL carries unquoted (RFC 3986's unreserved and reserved ones, less the shell's
    // $ & ' ( ) * ; !) percent-encoded, so " ` $ and the like never reach the opener,
    // which is a shell script. A desktop has no store app, so the store app's page of
    // an application, "market://details?id=X", opens as the store's web page of X. It
    // is logged as "open url: URL" (with " as ADDRESS" when the address opened is
    // another); in a headless run that is all, otherwise the opener program (xdg-open)
    // is started with the address as its one argument, never through a shell, and not
    // waited for. Returns whether the URL was accepted.
    bool openURL(std::string_view url);
    static bool isAllowedURL(std::string_view url);
    static std::string openableForm(std::string_view url);  // percent-encoded as above
    static constexpr std::string_view kStoreAppPage = "market://details?id=";
    static constexpr std::string_view kStoreWebPage = "https://play.google.com/store/apps/details?id=";
    static std::string desktopAddress(std::string_view url);  // a store app's page as its web page
    // The program that opens URLs (default xdg-open, looked up on PATH). Tests point
    // it at a script.
    const std::string& openerProgram() const { return opener_; }
    void setOpenerProgram(std::string program) { opener_ = std::move(program); }

    // --- Running mode and quitting.
    bool headless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }
    void quit();
    bool quitRequested() const { return quitRequested_; }

  private:
    QualitySettings quality_;
    int qualityLevel_ = 0;
    int targetFrameRate_ = kPlatformDefaultFrameRate;
    int vSyncCount_ = 1;
    ScreenResolution resolution_;
    int sleepTimeout_ = kSleepSystemSetting;
    std::optional<int> memoryOverrideMB_;
    std::string identifier_{kDefaultIdentifier};
    std::string opener_{kDefaultOpener};
    bool headless_ = false;
    bool quitRequested_ = false;
};

// The process-wide instance.
AppServices& services();
// Puts every setting and service back as at start (tests).
void resetServices();

}  // namespace velmar
