#pragma once

namespace quillon {

// Registers the editor view of every rule kind with the editor factory
// (once; later calls do nothing).
void registerRuleEditors();

// The kinds' editors, by group.
void registerTextRuleEditors();     // Add Text, Replace Text, Remove Text, Translit, Fix Spaces, RegEx
void registerTokenRuleEditors();    // Move Text, Convert Case, User Dialog Input
void registerNumberRuleEditors();   // Remove Range, Strip Characters, Add Sequence, AppleScript

} // namespace quillon
