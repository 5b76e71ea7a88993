on upperChar(c)
	set n to id of c
	if class of n is integer and ((n ≥ 97 and n ≤ 122) or (n ≥ 224 and n ≤ 254 and n ≠ 247)) then
		return character id (n - 32)
	end if
	return c
end upperChar

set newName to ""
set wordStart to true
repeat with c in characters of alteredFileNameNoExt
	set c to contents of c
	if wordStart then
		set newName to newName & upperChar(c)
	else
		set newName to newName & c
	end if
	set wordStart to (c is in " _-.(")
end repeat
set ruleResult to newName
if alteredFileExtension is not "" then set ruleResult to newName & "." & alteredFileExtension
