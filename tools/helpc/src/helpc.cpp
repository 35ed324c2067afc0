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
//                        at most kViewerWidth (46) characters wide, as shown.
//   (empty line)         An empty line in the topic; it also ends a wrapped paragraph.
//                        Consecutive unwrapped and empty lines form one paragraph.
//   {text:NAME}          Inside a line: "text" is shown as a cross reference to the
//                        topic NAME (which may come later in the source). {NAME} alone
//                        shows the name itself. "{{" gives "{" and "}}" gives "}". A
//                        cross reference stays on one line; its text is 1 to 255
//                        characters.
//   Other lines starting with "." are errors, and so is text before the first topic.
//   Empty lines at the end of a topic are dropped. Tabs and characters outside
//   printable ASCII are errors.
//
// Output: the help file (formats/help_file.h), the topics in source order, then the
// index. Every line of a paragraph, the last one too, ends with CR (13); a wrapped
// paragraph is therefore one line ended by CR. Cross references are stored in the
// order they appear in the text; their offsets count CRs too. The index has an entry
// for every context from 0 to the highest one.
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
struct PendingRef {
  std::string target;
  std::size_t column = 0;  // 0-based, in the line's text after escapes
  std::size_t length = 0;
};

// Turns one source line into its shown text and its cross references.
Status ParseInline(std::string_view line, int line_no, std::string& text,
                   std::vector<PendingRef>& refs) {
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
      return Status::Fail(LineError(line_no, "\"}\" without \"{\" (write \"}}\" for a brace)"));
    } else if (c == '{') {
      const std::size_t close = line.find('}', i + 1);
      if (close == std::string_view::npos) {
        return Status::Fail(LineError(line_no, "cross reference without \"}\""));
      }
      const std::string_view body = line.substr(i + 1, close - i - 1);
      if (body.find('{') != std::string_view::npos) {
        return Status::Fail(LineError(line_no, "\"{\" inside a cross reference"));
      }
      const std::size_t colon = body.rfind(':');
      const std::string_view shown = colon == std::string_view::npos ? body : body.substr(0, colon);
      const std::string_view target =
          Trim(colon == std::string_view::npos ? body : body.substr(colon + 1));
      if (shown.empty()) return Status::Fail(LineError(line_no, "cross reference without text"));
      if (shown.size() > 255) {
        return Status::Fail(LineError(line_no, "cross reference text longer than 255 characters"));
      }
      if (!IsName(target)) {
        return Status::Fail(LineError(line_no, "bad cross reference target \"" +
                                                   std::string(target) + "\""));
      }
      refs.push_back({std::string(target), text.size(), shown.size()});
      text += shown;
      i = close;
    } else {
      text += c;
    }
  }
  return Status::Ok();
}

struct TopicBuilder {
  Topic topic;
  std::size_t size = 0;  // bytes of all paragraphs so far
  struct Unresolved {
    PendingRef ref;
    std::size_t offset;  // 0-based in the topic
    int line;
  };
  std::vector<Unresolved> refs;
  int trailing_empty = 0;  // empty lines not yet added
};

// Adds one line to the topic: to the last paragraph when `join` and the kinds match,
// else as a new paragraph.
void AddLine(TopicBuilder& b, bool wrap, bool join, const std::string& text,
             const std::vector<PendingRef>& refs, int line_no) {
  std::vector<Paragraph>& ps = b.topic.paragraphs;
  if (join && !ps.empty() && ps.back().wrap == wrap) {
    if (wrap) ps.back().text.back() = ' ';  // the CR ending the paragraph becomes the joining blank
    ps.back().text += text + '\r';
  } else {
    ps.push_back({wrap, text + '\r'});
  }
  for (const PendingRef& r : refs) b.refs.push_back({r, b.size + r.column, line_no});
  b.size += text.size() + 1;
}

}  // namespace

Status ParseHelpSource(std::string_view source, std::vector<Topic>& topics) {
  topics.clear();
  std::vector<TopicBuilder> builders;
  std::map<std::string, int> context_of;   // name -> context
  std::map<int, int> line_of_context;      // context -> line of its topic
  std::map<std::string, int> line_of_name;
  bool last_was_wrapped = false;           // the previous line continues a wrapped paragraph

  int line_no = 0;
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if (u == '\t') return Status::Fail(LineError(line_no, "tab character (use blanks)"));
      if (u < 32 || u > 126) {
        return Status::Fail(LineError(line_no, "character " + std::to_string(u) +
                                                   " is not printable ASCII"));
      }
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty() && line[0] == '#') continue;

    if (!line.empty() && line[0] == '.') {
      const std::string_view directive = line.substr(0, line.find(' '));
      if (directive != ".topic") {
        return Status::Fail(LineError(line_no, "unknown directive \"" + std::string(directive) +
                                                   "\""));
      }
      const std::string_view rest = line.substr(directive.size());
      const std::size_t eq = rest.find('=');
      if (eq == std::string_view::npos) {
        return Status::Fail(LineError(line_no, "expected \".topic NAME=CONTEXT\""));
      }
      const std::string name(Trim(rest.substr(0, eq)));
      const std::string_view number = Trim(rest.substr(eq + 1));
      if (!IsName(name)) {
        return Status::Fail(LineError(line_no, "bad topic name \"" + name + "\""));
      }
      int context = 0;
      bool good = !number.empty() && number.size() <= 5;
      for (char c : number) {
        if (c < '0' || c > '9') good = false;
        else if (context <= kMaxContext) context = context * 10 + (c - '0');  // no overflow on long numbers
      }
      if (!good || context > kMaxContext) {
        return Status::Fail(LineError(line_no, "bad context number \"" + std::string(number) +
                                                   "\" (0 to " + std::to_string(kMaxContext) + ")"));
      }
      if (auto it = line_of_name.find(name); it != line_of_name.end()) {
        return Status::Fail(LineError(line_no, "duplicate topic name \"" + name +
                                                   "\" (first on line " +
                                                   std::to_string(it->second) + ")"));
      }
      if (auto it = line_of_context.find(context); it != line_of_context.end()) {
        return Status::Fail(LineError(line_no, "duplicate context " + std::to_string(context) +
                                                   " (first on line " +
                                                   std::to_string(it->second) + ")"));
      }
      line_of_name[name] = line_no;
      line_of_context[context] = line_no;
      context_of[name] = context;
      TopicBuilder b;
      b.topic.name = name;
      b.topic.context = context;
      b.topic.line = line_no;
      builders.push_back(std::move(b));
      last_was_wrapped = false;
      continue;
    }

    if (builders.empty()) {
      if (line.empty()) continue;
      return Status::Fail(LineError(line_no, "text before the first \".topic\""));
    }
    TopicBuilder& b = builders.back();
    if (line.empty()) {
      ++b.trailing_empty;
      last_was_wrapped = false;
      continue;
    }
    std::string text;
    std::vector<PendingRef> refs;
    if (Status s = ParseInline(line, line_no, text, refs); !s.ok) return s;
    const bool wrap = line[0] != ' ';
    if (!wrap && text.size() > static_cast<std::size_t>(kViewerWidth)) {
      return Status::Fail(LineError(line_no, "line of " + std::to_string(text.size()) +
                                                 " characters is wider than the help window's " +
                                                 std::to_string(kViewerWidth) + " columns"));
    }
    for (; b.trailing_empty > 0; --b.trailing_empty) AddLine(b, false, true, "", {}, line_no);
    AddLine(b, wrap, !wrap || last_was_wrapped, text, refs, line_no);
    last_was_wrapped = wrap;
  }

  for (TopicBuilder& b : builders) {
    if (b.size > 65535) {
      return Status::Fail(LineError(b.topic.line, "topic \"" + b.topic.name +
                                                      "\" is longer than 65535 bytes"));
    }
    for (const TopicBuilder::Unresolved& u : b.refs) {
      auto it = context_of.find(u.ref.target);
      if (it == context_of.end()) {
        return Status::Fail(LineError(u.line, "unknown cross reference target \"" +
                                                  u.ref.target + "\""));
      }
      b.topic.refs.push_back({static_cast<std::uint16_t>(it->second),
                              static_cast<std::uint16_t>(u.offset + 1),
                              static_cast<std::uint8_t>(u.ref.length)});
    }
    topics.push_back(std::move(b.topic));
  }
  if (topics.empty()) return Status::Fail("no topics");
  return Status::Ok();
}

namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void Set32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string WriteHelpFile(const std::vector<Topic>& topics) {
  std::string out;
  static_assert(HelpMagicAt == 0 && HelpFileSizeAt == 4 && HelpIndexPositionAt == 8 &&
                    HelpHeaderSize == 12,
                "the header is written field by field, in order");
  Put32(out, HelpFileMagic);
  Put32(out, 0);  // size, set at the end
  Put32(out, 0);  // index position, set below
  int highest = -1;
  std::map<int, std::uint32_t> position;
  for (const Topic& t : topics) {
    position[t.context] = static_cast<std::uint32_t>(out.size());
    if (t.context > highest) highest = t.context;
    Put16(out, HelpTopicType);
    Put16(out, static_cast<unsigned>(t.paragraphs.size()));
    for (const Paragraph& p : t.paragraphs) {
      Put16(out, static_cast<unsigned>(p.text.size()));
      out += static_cast<char>(p.wrap ? 1 : 0);
      out += p.text;
    }
    Put16(out, static_cast<unsigned>(t.refs.size()));
    for (const CrossRef& r : t.refs) {
      Put16(out, r.target);
      Put16(out, r.offset);
      out += static_cast<char>(r.length);
    }
  }
  Set32(out, HelpIndexPositionAt, static_cast<std::uint32_t>(out.size()));
  Put16(out, HelpIndexType);
  Put16(out, static_cast<unsigned>(highest + 1));
  for (int c = 0; c <= highest; ++c) {
    auto it = position.find(c);
    Put32(out, it == position.end() ? 0 : it->second);
  }
  Set32(out, HelpFileSizeAt, static_cast<std::uint32_t>(out.size() - HelpFileSizeUncounted));
  return out;
}

Status CompileHelp(std::string_view source, std::string& file) {
  std::vector<Topic> topics;
  if (Status s = ParseHelpSource(source, topics); !s.ok) return s;
  file = WriteHelpFile(topics);
  return Status::Ok();
}

}  // namespace helpc
