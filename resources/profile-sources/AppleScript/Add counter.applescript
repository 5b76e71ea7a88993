set counter to fileIndex as text
repeat while length of counter < 3
	set counter to "0" & counter
end repeat
set ruleResult to alteredFileNameNoExt & " " & counter
if alteredFileExtension is not "" then set ruleResult to ruleResult & "." & alteredFileExtension
