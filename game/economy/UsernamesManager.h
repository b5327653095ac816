#pragma once
// The player's display name and the pool of names drawn for computer-controlled opponents.
// The player's name lives in the preference store under "PlayerUsername" as it is, outside the
// game's versioned save keys; the bot names come from a text asset, one per tab or line feed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"

namespace Tarvio {

class UsernamesManager : public Engine::Component {
  TARVIO_COMPONENT(UsernamesManager)
 public:
  /// The longest bot name handed out, in UTF-16 code units (what a name field of the screens
  /// that show ranks can hold).
  static constexpr size_t kMaxBotNameUnits = 11;

  static inline Engine::Ref<UsernamesManager> Instance;
  /// Raised after the player's name was written.
  static inline Engine::Event<> onPlayerUsernameChange;
  static constexpr std::string_view playerUsername_saveKey = "PlayerUsername";

  /// Resource path of the bot-name text asset ("Texts/BotUsernames" is Texts/BotUsernames.txt).
  std::string botsUsernames;
  std::vector<std::string> botsUsernamesList;

  /// The stored name; when none (or an empty one) is stored, stores and returns "You".
  static std::string PlayerUsername();
  /// Stores `value`, or "You" when it is empty, then raises onPlayerUsernameChange.
  static void PlayerUsername(std::string_view value);
  static std::string GenerateDefaultUsername() { return "You"; }

  /// A name of at most kMaxBotNameUnits UTF-16 units drawn uniformly from the list; "" when
  /// the list is empty or holds no name that short.
  std::string RandomBotUsername() const;

  /// Splits `text` at every tab and line feed; entries are kept as they are, empty ones too.
  static std::vector<std::string> SplitNames(std::string_view text);
  /// The length of UTF-8 `text` in UTF-16 code units: characters beyond the basic plane count
  /// two. A byte that does not start a well-formed sequence counts as one replacement unit.
  static size_t Utf16Length(std::string_view text);

  void VisitFields(Engine::FieldVisitor& v) override { v("botsUsernames", botsUsernames); }
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void LoadNames();
  /// Indexes of botsUsernamesList short enough to be drawn, rebuilt when the list is loaded.
  std::vector<size_t> shortNames_;
};

}  // namespace Tarvio
