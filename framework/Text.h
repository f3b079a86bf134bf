#pragma once
// The game's label: its string is a language key (or a text with '#'-references) translated
// through the current language; the untranslated source is kept so the label can follow a
// language change, and an optional stretch rule is re-applied after every change of text.
#include <string>

#include "app/ValueConvert.h"
#include "engine/Label.h"
#include "framework/NodeExt.h"

class Text : public engine::Label, public NodeExt {
 public:
  static IntrusivePtr<Text> create();
  // font: a ".fnt" file is a bitmap font, a ".ttf" file a TrueType font, anything else a
  // system font name.
  static IntrusivePtr<Text> create(const std::string& font, const std::string& text, float size = 0,
                                   engine::TextHAlignment align = engine::TextHAlignment::LEFT);
  Text() = default;
  bool init() override;
  bool init(const std::string& font, const std::string& text, float size,
            engine::TextHAlignment align = engine::TextHAlignment::LEFT);

  // Remembers text as the source and shows its translation.
  void setString(const std::string& text);
  void setSourceString(const std::string& source) { source_ = source; }
  // Shows text as it is (already translated) and keeps source for language changes.
  void setShownString(const std::string& text, const std::string& source);
  const std::string& getSourceString() const { return source_; }
  // Shows the translation of the source again (macros expanded), after a language change.
  void onChangeLocalisation();

  void setFont(const std::string& font);
  // The system font replaces the bitmap font when the language uses only system fonts.
  void setBMFontFilePath(const std::string& path, const Point& offset = Point(), float size = 0);
  void setTTFFontName(const std::string& name);
  void setSystemFontName(const std::string& name);
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  const std::string& getTTFFontName() const { return ttfName_; }
  // The font as given (bitmap font file, TrueType file or system font name).
  const std::string& getFontName() const;
  void setStretch(const Strech& strech) { strech_ = strech; hasStrech_ = true; }
  bool hasStretch() const { return hasStrech_; }

 private:
  void applyStretch();

  std::string source_;
  Strech strech_;
  bool hasStrech_ = false;
  std::string ttfName_;
  std::string systemName_;
  std::string bmName_;
  float fontSize_ = 0;
};

// Counts a label's number from its current value to a target over the action's duration,
// showing prefix + value + postfix (whole numbers when integer is set).
class ActionText : public engine::ActionInterval {
 public:
  static ActionText* create(float duration, float target, bool integer = true, const std::string& prefix = "",
                            const std::string& postfix = "");
  ActionText* clone() const override;
  void startWithTarget(engine::Node* target) override;
  void update(float t) override;
  float getStartValue() const { return start_; }

 private:
  float goal_ = 0;
  bool integer_ = true;
  std::string prefix_, postfix_;
  float start_ = 0;
};
