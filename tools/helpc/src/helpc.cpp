// Help compiler.
//
// Source format (plain ASCII text, lines ended by LF or CR LF):
//
//   # comment            A line starting with "#" is skipped.
//   .topic NAME=CONTEXT  Starts a topic. NAME is letters, digits and "_"; CONTEXT is
//                        the help context number, 0 to 65534. Blanks around "=" are
//                        allowed. Names and contexts must be unique.
//   Text                 A line starting with a non-blank character is wrapped text.
//                        Consecutive wrapped lines form one paragraph: they are joined
//                        with one blank, and the viewer fills them to its width.
//    Text                A line starting with a blank is shown as it stands; it may be
//                        at most ViewerWidth (46) characters wide, as shown.
//   (empty line)         An empty line in the topic; it also ends a wrapped paragraph.
//                        Consecutive unwrapped and empty lines form one paragraph.
//   {text:NAME}          Inside a line: "text" is shown as a cross reference to the
//                        topic NAME (which may come later in the source). {NAME} alone
//                        shows the name itself. "{{" gives "{" and "}}" gives "}". A
//                        cross reference stays on one line; its text is 1 to 255
//                        characters.
//   .fill NAME=TEXT      Declares the fill-in NAME (letters, digits and "_"; unique)
//                        and its text, which stands for {$NAME} in the lines that
//                        follow. A program that compiles the source may give the
//                        fill-in another text (a Bible's own name); that text is
//                        taken as it is, code page 437 without control codes, with
//                        no cross references or braces read in it.
//   Other lines starting with "." are errors, and so is text before the first topic.
//   Empty lines at the end of a topic are dropped. Tabs and characters outside
//   printable ASCII are errors.
//
// Output: the help file (formats/help_file.h), the topics in source order, then the
// index. Every line of a paragraph, the last one too, ends with CR (13); a wrapped
// paragraph is therefore one line ended by CR. Cross references are stored in the
// order they appear in the text; their offsets count CRs too. The index has an entry
// for every context from 0 to the highest one. The contexts header names each topic's
// context, `hc` before the topic's name, for the programs to include.
#include "helpc/helpc.h"

#include <map>

#include "formats/help_file.h"

namespace helpc {
namespace {

std::string LineError(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A cross reference found in a line, before its target is known.
struct TPendingRef {
  std::string Target;
  std::size_t Column = 0;  // 0-based, in the line's text after escapes
  std::size_t Length = 0;
};

// Turns one source line into its shown text and its cross references, the texts of
// its fill-ins put in.
TStatus ParseInline(std::string_view line, int lineNo, const TFills& fills, std::string& text,
                    std::vector<TPendingRef>& refs) {
  text.clear();
  refs.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '{' && i + 1 < line.size() && line[i + 1] == '{') {
      text += '{';
      ++i;
    } else if (c == '}' && i + 1 < line.size() && line[i + 1] == '}') {
      text += '}';
      ++i;
    } else if (c == '}') {
      return TStatus::Fail(LineError(lineNo, "\"}\" without \"{\" (write \"}}\" for a brace)"));
    } else if (c == '{') {
      const std::size_t close = line.find('}', i + 1);
      if (close == std::string_view::npos) {
        return TStatus::Fail(LineError(lineNo, "cross reference without \"}\""));
      }
      const std::string_view body = line.substr(i + 1, close - i - 1);
      if (body.find('{') != std::string_view::npos) {
        return TStatus::Fail(LineError(lineNo, "\"{\" inside a cross reference"));
      }
      if (body.starts_with('$')) {
        const auto fill = fills.find(std::string(body.substr(1)));
        if (fill == fills.end()) {
          return TStatus::Fail(LineError(lineNo, "unknown fill-in \"" + std::string(body.substr(1)) + "\""));
        }
        text += fill->second;
        i = close;
        continue;
      }
      const std::size_t colon = body.rfind(':');
      const std::string_view shown = colon == std::string_view::npos ? body : body.substr(0, colon);
      const std::string_view target = Trim(colon == std::string_view::npos ? body : body.substr(colon + 1));
      if (shown.empty()) return TStatus::Fail(LineError(lineNo, "cross reference without text"));
      if (shown.size() > 255) {
        return TStatus::Fail(LineError(lineNo, "cross reference text longer than 255 characters"));
      }
      if (!IsName(target)) {
        return TStatus::Fail(LineError(lineNo, "bad cross reference target \"" + std::string(target) + "\""));
      }
      refs.push_back({std::string(target), text.size(), shown.size()});
      text += shown;
      i = close;
    } else {
      text += c;
    }
  }
  return TStatus::Ok();
}

struct TTopicBuilder {
  TTopic Result;
  std::size_t Size = 0;  // bytes of all paragraphs so far
  struct TUnresolved {
    TPendingRef Ref;
    std::size_t Offset;  // 0-based in the topic
    int Line;
  };
  std::vector<TUnresolved> Refs;
  int TrailingEmpty = 0;  // empty lines not yet added
};

// Adds one line to the topic: to the last paragraph when `join` and the kinds match,
// else as a new paragraph.
void AddLine(TTopicBuilder& b, bool wrap, bool join, const std::string& text,
             const std::vector<TPendingRef>& refs, int lineNo) {
  std::vector<TParagraph>& ps = b.Result.Paragraphs;
  if (join && !ps.empty() && ps.back().Wrap == wrap) {
    if (wrap) ps.back().Text.back() = ' ';  // the CR ending the paragraph becomes the joining blank
    ps.back().Text += text + '\r';
  } else {
    ps.push_back({wrap, text + '\r'});
  }
  for (const TPendingRef& r : refs) b.Refs.push_back({r, b.Size + r.Column, lineNo});
  b.Size += text.size() + 1;
}

// A ".topic NAME=CONTEXT" line's name and context, checked on their own; whether they
// are unique is the parser's to check.
TStatus ParseTopicLine(std::string_view line, int lineNo, std::string& name, int& context) {
  const std::string_view directive = line.substr(0, line.find(' '));
  if (directive != ".topic") {
    return TStatus::Fail(LineError(lineNo, "unknown directive \"" + std::string(directive) + "\""));
  }
  const std::string_view rest = line.substr(directive.size());
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos)
    return TStatus::Fail(LineError(lineNo, "expected \".topic NAME=CONTEXT\""));
  name = std::string(Trim(rest.substr(0, eq)));
  const std::string_view number = Trim(rest.substr(eq + 1));
  if (!IsName(name)) return TStatus::Fail(LineError(lineNo, "bad topic name \"" + name + "\""));
  context = 0;
  bool good = !number.empty() && number.size() <= 5;
  for (char c : number) {
    if (c < '0' || c > '9') good = false;
    else if (context <= MaxContext) context = context * 10 + (c - '0');  // no overflow on long numbers
  }
  if (!good || context > MaxContext) {
    return TStatus::Fail(LineError(lineNo, "bad context number \"" + std::string(number) + "\" (0 to " +
                                               std::to_string(MaxContext) + ")"));
  }
  return TStatus::Ok();
}

// A ".fill NAME=TEXT" line's name and text.
TStatus ParseFillLine(std::string_view line, int lineNo, std::string& name, std::string& text) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return TStatus::Fail(LineError(lineNo, "expected \".fill NAME=TEXT\""));
  name = std::string(Trim(line.substr(5, eq - 5)));
  if (!IsName(name)) return TStatus::Fail(LineError(lineNo, "bad fill-in name \"" + name + "\""));
  text = std::string(Trim(line.substr(eq + 1)));
  return TStatus::Ok();
}

// Only printable ASCII, tabs named as such.
TStatus CheckCharacters(std::string_view line, int lineNo) {
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u == '\t') return TStatus::Fail(LineError(lineNo, "tab character (use blanks)"));
    if (u < 32 || u > 126) {
      return TStatus::Fail(LineError(lineNo, "character " + std::to_string(u) + " is not printable ASCII"));
    }
  }
  return TStatus::Ok();
}

// The source read line by line: topics are built as their lines come, and their cross
// references resolved at the end, when every topic's name is known.
class TSourceParser {
 public:
  explicit TSourceParser(const TFills& given) : Given(given) {}

  // One line, its line end taken off.
  TStatus Line(std::string_view line, int lineNo) {
    if (TStatus s = CheckCharacters(line, lineNo); !s.Succeeded) return s;
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') return TStatus::Ok();
    if (line == ".fill" || line.starts_with(".fill ")) return DeclareFill(line, lineNo);
    if (!line.empty() && line[0] == '.') return StartTopic(line, lineNo);
    return TextLine(line, lineNo);
  }

  // Every text given for a fill-in has its place in the source.
  TStatus CheckGivenFills() const {
    for (const auto& [name, text] : Given) {
      if (!Fills.contains(name)) return TStatus::Fail("no fill-in \"" + name + "\" in the source");
    }
    return TStatus::Ok();
  }

  TStatus Finish(std::vector<TTopic>& topics) {
    for (TTopicBuilder& b : Builders) {
      if (b.Size > 65535) {
        return TStatus::Fail(
            LineError(b.Result.Line, "topic \"" + b.Result.Name + "\" is longer than 65535 bytes"));
      }
      for (const TTopicBuilder::TUnresolved& u : b.Refs) {
        auto it = ContextOf.find(u.Ref.Target);
        if (it == ContextOf.end()) {
          return TStatus::Fail(LineError(u.Line, "unknown cross reference target \"" + u.Ref.Target + "\""));
        }
        b.Result.Refs.push_back({static_cast<std::uint16_t>(it->second),
                                 static_cast<std::uint16_t>(u.Offset + 1),
                                 static_cast<std::uint8_t>(u.Ref.Length)});
      }
      topics.push_back(std::move(b.Result));
    }
    if (topics.empty()) return TStatus::Fail("no topics");
    return TStatus::Ok();
  }

 private:
  TStatus DeclareFill(std::string_view line, int lineNo) {
    std::string name, text;
    if (TStatus s = ParseFillLine(line, lineNo, name, text); !s.Succeeded) return s;
    if (Fills.contains(name)) return TStatus::Fail(LineError(lineNo, "duplicate fill-in \"" + name + "\""));
    if (auto given = Given.find(name); given != Given.end()) text = given->second;
    Fills[name] = text;
    return TStatus::Ok();
  }

  TStatus StartTopic(std::string_view line, int lineNo) {
    std::string name;
    int context = 0;
    if (TStatus s = ParseTopicLine(line, lineNo, name, context); !s.Succeeded) return s;
    if (auto it = LineOfName.find(name); it != LineOfName.end()) {
      return TStatus::Fail(LineError(lineNo, "duplicate topic name \"" + name + "\" (first on line " +
                                                 std::to_string(it->second) + ")"));
    }
    if (auto it = LineOfContext.find(context); it != LineOfContext.end()) {
      return TStatus::Fail(LineError(lineNo, "duplicate context " + std::to_string(context) +
                                                 " (first on line " + std::to_string(it->second) + ")"));
    }
    LineOfName[name] = lineNo;
    LineOfContext[context] = lineNo;
    ContextOf[name] = context;
    TTopicBuilder b;
    b.Result.Name = name;
    b.Result.Context = context;
    b.Result.Line = lineNo;
    Builders.push_back(std::move(b));
    LastWasWrapped = false;
    return TStatus::Ok();
  }

  TStatus TextLine(std::string_view line, int lineNo) {
    if (Builders.empty()) {
      if (line.empty()) return TStatus::Ok();
      return TStatus::Fail(LineError(lineNo, "text before the first \".topic\""));
    }
    TTopicBuilder& b = Builders.back();
    if (line.empty()) {
      // Kept back until text follows, so that a topic's trailing empty lines drop.
      ++b.TrailingEmpty;
      LastWasWrapped = false;
      return TStatus::Ok();
    }
    std::string text;
    std::vector<TPendingRef> refs;
    if (TStatus s = ParseInline(line, lineNo, Fills, text, refs); !s.Succeeded) return s;
    const bool wrap = line[0] != ' ';
    if (!wrap && text.size() > static_cast<std::size_t>(ViewerWidth)) {
      return TStatus::Fail(LineError(lineNo, "line of " + std::to_string(text.size()) +
                                                 " characters is wider than the help window's " +
                                                 std::to_string(ViewerWidth) + " columns"));
    }
    for (; b.TrailingEmpty > 0; --b.TrailingEmpty) AddLine(b, false, true, "", {}, lineNo);
    AddLine(b, wrap, !wrap || LastWasWrapped, text, refs, lineNo);
    LastWasWrapped = wrap;
    return TStatus::Ok();
  }

  const TFills& Given;
  TFills Fills;  // as declared, with the texts given in their place
  std::vector<TTopicBuilder> Builders;
  std::map<std::string, int> ContextOf;  // name -> context
  std::map<int, int> LineOfContext;      // context -> line of its topic
  std::map<std::string, int> LineOfName;
  bool LastWasWrapped = false;  // the previous line continues a wrapped paragraph
};

}  // namespace

TStatus ParseHelpSource(std::string_view source, std::vector<TTopic>& topics, const TFills& fills) {
  topics.clear();
  for (const auto& [name, text] : fills) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 32)
        return TStatus::Fail("the text of fill-in \"" + name + "\" holds a control code");
    }
  }
  TSourceParser parser(fills);
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TStatus s = parser.Line(line, lineNo); !s.Succeeded) return s;
  }
  if (TStatus s = parser.CheckGivenFills(); !s.Succeeded) return s;
  return parser.Finish(topics);
}

std::string WriteHelpFile(const std::vector<TTopic>& topics) {
  THelpFileWriter writer;
  std::vector<std::uint32_t> positions;  // by context, 0 for none
  for (const TTopic& t : topics) {
    const std::uint32_t at = writer.AddTopic(t);
    const auto context = static_cast<std::size_t>(t.Context);
    if (context >= positions.size()) positions.resize(context + 1, 0);
    positions[context] = at;
  }
  return writer.Finish(positions);
}

std::string ContextsHeader(const std::vector<TTopic>& topics, std::string_view sourceName) {
  std::string out = "#pragma once\n// The help contexts of the topics of " + std::string(sourceName) +
                    ", written by sorelt-helpc.\n// Generated: change the help source, not this file.\n"
                    "#include <cstdint>\n\n";
  for (const TTopic& t : topics) {
    out += "constexpr std::uint16_t hc" + t.Name + " = " + std::to_string(t.Context) + ";\n";
  }
  return out;
}

TStatus CompileHelp(std::string_view source, std::string& file, const TFills& fills) {
  std::vector<TTopic> topics;
  if (TStatus s = ParseHelpSource(source, topics, fills); !s.Succeeded) return s;
  file = WriteHelpFile(topics);
  return TStatus::Ok();
}

}  // namespace helpc
