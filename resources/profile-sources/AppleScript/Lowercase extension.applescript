set lowered to ""
repeat with c in characters of alteredFileExtension
	set c to contents of c
	set n to id of c
	if class of n is integer and ((n ≥ 65 and n ≤ 90) or (n ≥ 192 and n ≤ 222 and n ≠ 215)) then
		set lowered to lowered & (character id (n + 32))
	else
		set lowered to lowered & c
	end if
end repeat
if lowered is not "" then set ruleResult to alteredFileNameNoExt & "." & lowered
