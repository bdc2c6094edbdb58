// Compiled-script reader on arbitrary bytes, then every line read word by word and as strings
// the way the interpreter reads it.
#include "script/formats/compiled_script.h"

#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream stream(data, size);
    TCompiledScript script = ReadCompiledScript(stream);
    for (auto& [name, line] : script.Lines) {
      while (line.IP < line.Size()) {
        int32_t op = line.Next();
        if (op == 1111) (void)line.NextString();
        (void)line.Peek(op);
        line.Skip(op & 3);
      }
    }
    TMemoryStream again(WriteCompiledScript(script));
    if (ReadCompiledScript(again).Lines.size() != script.Lines.size()) std::abort();
  } catch (const std::exception&) {
  }
  return 0;
}
