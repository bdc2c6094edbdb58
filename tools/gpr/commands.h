#pragma once
#include <string>
#include <vector>

// The data tool's commands. Each gets the arguments after its name, prints its result on
// standard output and returns the exit status; failures raise EGprError or a reader's error.
using TArgs = std::vector<std::string>;

int CmdLs(const TArgs& args);
int CmdString(const TArgs& args);
int CmdRaw(const TArgs& args);
int CmdInt(const TArgs& args);
int CmdLevel(const TArgs& args);
int CmdLayout(const TArgs& args);
int CmdPixset(const TArgs& args);
int CmdScript(const TArgs& args);
int CmdComponent(const TArgs& args);
int CmdSettings(const TArgs& args);
int CmdPack(const TArgs& args);
int CmdCheck(const TArgs& args);
int CmdUnpack(const TArgs& args);
