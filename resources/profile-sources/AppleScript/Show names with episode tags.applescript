on upperChar(c)
	set n to id of c
	if class of n is integer and ((n ≥ 97 and n ≤ 122) or (n ≥ 224 and n ≤ 254 and n ≠ 247)) then
		return character id (n - 32)
	end if
	return c
end upperChar

on twoDigits(t)
	if length of t < 2 then return "0" & t
	return t
end twoDigits

-- The digits (at most maxCount) that start at position i of t.
on digitsAt(t, i, maxCount)
	set found to ""
	repeat while i ≤ (length of t) and (length of found) < maxCount
		set c to character i of t
		if c is not in "0123456789" then exit repeat
		set found to found & c
		set i to i + 1
	end repeat
	return found
end digitsAt

-- Separators become single spaces, every word starts with a capital.
on showTitle(t)
	set out to ""
	set wordStart to true
	repeat with c in characters of t
		set c to contents of c
		if c is in "._- " then
			if out is not "" and not (out ends with " ") then set out to out & " "
			set wordStart to true
		else
			if wordStart then
				set out to out & upperChar(c)
			else
				set out to out & c
			end if
			set wordStart to false
		end if
	end repeat
	if out ends with " " then set out to text 1 thru -2 of out
	return out
end showTitle

-- The show and its tag (S01E02); what follows the tag is dropped.
on episodeName(t)
	set n to length of t
	repeat with i from 1 to n
		if character i of t is "s" and (i = 1 or character (i - 1) of t is in "._- ") then
			set season to digitsAt(t, i + 1, 2)
			set j to i + 1 + (length of season)
			if season is not "" and j ≤ n and character j of t is "e" then
				set episode to digitsAt(t, j + 1, 3)
				if episode is not "" then
					set tag to "S" & twoDigits(season) & "E" & twoDigits(episode)
					if i = 1 then return tag
					return showTitle(text 1 thru (i - 1) of t) & " " & tag
				end if
			end if
		end if
	end repeat
	return t
end episodeName

set ruleResult to episodeName(alteredFileNameNoExt)
if alteredFileExtension is not "" then set ruleResult to ruleResult & "." & alteredFileExtension
