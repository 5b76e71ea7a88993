property monthNames : {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"}

on twoDigits(t)
	set t to t as text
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

-- t with its first "Month D, YYYY" or "Mon D YYYY" written as YYYY-MM-DD.
on isoDate(t)
	repeat with m from 1 to 12
		set fullName to item m of monthNames
		repeat with monthWord in {fullName, text 1 thru 3 of fullName}
			set needle to (contents of monthWord) & " "
			set p to offset of needle in t
			if p > 0 and (p = 1 or character (p - 1) of t is in " _-.(") then
				set i to p + (length of needle)
				set dayText to digitsAt(t, i, 2)
				if dayText is not "" then
					set i to i + (length of dayText)
					if i ≤ (length of t) and character i of t is "," then set i to i + 1
					if i ≤ (length of t) and character i of t is " " then set i to i + 1
					set yearText to digitsAt(t, i, 4)
					if (length of yearText) = 4 then
						set textBefore to ""
						if p > 1 then set textBefore to text 1 thru (p - 1) of t
						set textAfter to ""
						if i + 4 ≤ (length of t) then set textAfter to text (i + 4) thru -1 of t
						return textBefore & yearText & "-" & twoDigits(m) & "-" & twoDigits(dayText) & textAfter
					end if
				end if
			end if
		end repeat
	end repeat
	return t
end isoDate

set ruleResult to isoDate(alteredFileNameNoExt)
if alteredFileExtension is not "" then set ruleResult to ruleResult & "." & alteredFileExtension
