on padded(numerals)
	if numerals is "" then return ""
	repeat while length of numerals < 3
		set numerals to "0" & numerals
	end repeat
	return numerals
end padded

set newName to ""
set numerals to ""
repeat with c in characters of alteredFileNameNoExt
	set c to contents of c
	if c is in "0123456789" then
		set numerals to numerals & c
	else
		set newName to newName & padded(numerals) & c
		set numerals to ""
	end if
end repeat
set ruleResult to newName & padded(numerals)
if alteredFileExtension is not "" then set ruleResult to ruleResult & "." & alteredFileExtension
