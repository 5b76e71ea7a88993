set savedDelimiters to AppleScript's text item delimiters
set AppleScript's text item delimiters to ", "
set parts to text items of alteredFileNameNoExt
set AppleScript's text item delimiters to savedDelimiters
if (count parts) = 2 then
	set ruleResult to item 2 of parts & " " & item 1 of parts
	if alteredFileExtension is not "" then set ruleResult to ruleResult & "." & alteredFileExtension
end if
